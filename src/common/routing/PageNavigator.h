#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace dv {

// A stack of pages with a router: the application's root navigator, or the one of
// a desktop tab. The shell's navigator widgets implement it; the kit pushes routes
// onto it and asks it to go back.
class PageNavigator {
public:
    virtual ~PageNavigator() = default;

    // Pushes the location and completes when the pushed page is closed, with the
    // value it was closed with (an invalid value when it closed without one).
    virtual QCoro::Task<QVariant> push(QString location) = 0;
    virtual bool canGoBack() const = 0;
    // Closes the top page if it allows that (its will-pop check); true when it went.
    virtual QCoro::Task<bool> maybeGoBack() = 0;
    // Closes the top page with a value.
    virtual void goBack(const QVariant &result = QVariant()) = 0;

    // The navigator that shows the given widget: the nearest ancestor that is one.
    static PageNavigator *of(const QWidget *context);
};

// The path of a route name in the router's table; the shell installs its table.
// Without one, a name is its own path below the root ("/filter").
class RoutePaths {
public:
    using Resolver = std::function<QString(const QString &routeName)>;
    static void setResolver(Resolver resolver);
    static QString pathOf(const QString &routeName);
};

} // namespace dv
