/*
 * Opens routes either as a page on a navigator or as a desktop tab, with openRoute choosing
 * between the two. Both ways drop the keyboard focus, remember the status-bar style, build the
 * location and put the style back; only pushRoute waits for the page to close. StepHintState is
 * separate and drives a timed hint in two steps.
 */
#include "common/clock/KitSleep.h"
#include "common/routing/RouteHelpers.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/StatusBarStyle.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotimer.h>

namespace dv {

namespace {

void dropKeyboardFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// The remembered style goes back with light icons when they were light, dark ones
// otherwise.
void restoreStatusBar(const std::optional<StatusBarStyle> &remembered)
{
    if (remembered && remembered->color.isValid())
        SystemChrome::apply({remembered->color, remembered->lightBrightness});
}

} // namespace

QCoro::Task<> pushRoute(QWidget *context, QString routeName, RouteArguments arguments, RouteResultCallback onResult)
{
    dropKeyboardFocus();
    // Read before the push, because the opened page may apply a style of its own.
    const std::optional<StatusBarStyle> remembered = SystemChrome::lastApplied();
    const QString location = routeLocation(RoutePaths::pathOf(routeName), arguments);

    // The nearest navigator above the context wins; the root one serves contexts outside any
    // navigator.
    PageNavigator *navigator = PageNavigator::of(context);
    if (!navigator)
        navigator = PageNavigator::of(AppGlobals::rootNavigator());
    // On this path onResult is not called.
    if (!navigator) {
        qWarning("pushRoute: no navigator for route %s", qUtf8Printable(routeName));
        co_return;
    }
    // The context may be gone when this wait ends, so the code after it uses only the coroutine's
    // own copies.
    const QVariant result = co_await navigator->push(location);

    restoreStatusBar(remembered);
    if (onResult)
        onResult(result);
}

QCoro::Task<> openRouteInTab(QWidget *context, QString title, QString routeName, QString iconKind, QString iconKey,
                             RouteArguments arguments, RouteResultCallback onResult)
{
    Q_ASSERT_X(!title.isEmpty(), "openRouteInTab", "a tab needs a title");
    dropKeyboardFocus();
    const std::optional<StatusBarStyle> remembered = SystemChrome::lastApplied();
    // The path is always "/" plus the route name here; the RoutePaths resolver is not asked,
    // unlike in pushRoute.
    const QString location = routeLocation(u'/' + routeName, arguments);

    auto *tabs = DependencyScope::find<DesktopTabsController>(context);
    if (!tabs) {
        qWarning("openRouteInTab: no desktop tabs above the page for route %s", qUtf8Printable(routeName));
        co_return;
    }
    tabs->openRouteInNewTab(routeName, title, location, iconKind, iconKey, arguments, onResult);
    restoreStatusBar(remembered);
    co_return;
}

QCoro::Task<> openRoute(QWidget *context, QString routeName, RouteTab tab, RouteArguments arguments,
                        RouteResultCallback onResult)
{
    // The mode is read once per call, so switching it later does not affect a route already
    // opened.
    if (AppGlobals::multiWindowMode())
        co_await openRouteInTab(context, tab.title, routeName, tab.iconKind, tab.iconKey, arguments, onResult);
    else
        co_await pushRoute(context, routeName, arguments, onResult);
}

StepHintState::StepHintState(QWidget *element, std::chrono::milliseconds first, std::chrono::milliseconds second)
    : QObject(element), m_element(element), m_first(first), m_second(second)
{
}

QCoro::Task<> StepHintState::runSteps()
{
    // This object is a child of the element and can be destroyed during a wait, so it is checked
    // before its members are touched. With the default waits, step 1 comes after 3000 ms and step
    // 2 after about 4500 ms.
    QPointer<StepHintState> self(this);
    co_await kitSleep(m_first);
    if (!self || !m_element)
        co_return;
    setStep(1);
    co_await kitSleep(m_second);
    if (!self || !m_element)
        co_return;
    setStep(2);
}

void StepHintState::setStep(int step)
{
    // Stored before the signal, so that listeners calling step() read the new value.
    m_step = step;
    if (m_element)
        m_element->update();
    Q_EMIT stepChanged(step);
}

} // namespace dv
