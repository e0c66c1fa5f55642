#pragma once

#include "common/routing/RouteArguments.h"

#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace dv {

// The one process-wide slot through which a page that is not awaited hands back
// its value (the image editor's JPEG bytes, the location picker's point): the
// caller sets it just before it opens the route.
//
// A callback left in the slot would hear the next page's value (after "send", a bin
// would reach the send function). So: the opened page takes the callback when it
// opens (takePendingRouteResult), the opener clears the slot when its page returns
// (pushRouteForResult does both ends), and a callback made with routeResultOf hears
// only values of its own type.
using PendingRouteResult = std::function<void(const QVariant &value)>;
std::optional<PendingRouteResult> &pendingRouteResult();

// The callback in the slot, which is left empty: only the page that opens now hears it.
// None when the opener set nothing.
std::optional<PendingRouteResult> takePendingRouteResult();

// A callback that hears only values that hold a T; anything else is ignored.
template <class T>
PendingRouteResult routeResultOf(std::function<void(const T &value)> receive)
{
    return [receive = std::move(receive)](const QVariant &value) {
        if (value.metaType() == QMetaType::fromType<T>())
            receive(value.value<T>());
    };
}

// The opener's half for a page opened some other way: puts the callback into the slot
// (or empties it for none) and gives back what to run when the page has closed, which
// empties the slot unless somebody has put another callback there since.
std::function<void()> offerRouteResult(PendingRouteResult callback);

// Puts the callback into the slot, pushes the route on the context's navigator and,
// when the page has closed, empties the slot unless somebody has put another callback
// there since.
QCoro::Task<> pushRouteForResult(QWidget *context, QString routeName, RouteArguments arguments,
                                 PendingRouteResult callback);

} // namespace dv
