#pragma once

#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace dv {

// The one process-wide slot through which a page that is not awaited hands back
// its value (the image editor's JPEG bytes, the location picker's point): the
// caller sets it just before it opens the route.
using PendingRouteResult = std::function<void(const QVariant &value)>;
std::optional<PendingRouteResult> &pendingRouteResult();

} // namespace dv
