/*
 * Finds the router to act on in either mode and sends it to the splash or login page.
 * navigationContext() is the shared starting point for code that has no page of its own at hand.
 * The restart functions take a page instead and search upward from it. In both cases a missing
 * context or router ends the call without navigating.
 */
#include "shell/Navigation.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/theme/AppPalette.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QDebug>
#include <QtWidgets/QWidget>

namespace dv {

QWidget *navigationContext()
{
    if (AppGlobals::multiWindowMode()) {
        DesktopTab *tab = AppGlobals::currentDesktopTab();
        return tab ? tab->navigator() : nullptr;
    }
    return AppGlobals::rootNavigator();
}

void restartAtSplash(QWidget *context)
{
    RouteNavigator *navigator = RouteNavigator::of(context);
    if (navigator)
        navigator->popToFirst();
    qDebug().noquote() << "###########RESET";
    auto *tabs = context ? DependencyScope::find<DesktopTabsController>(context) : nullptr;
    // Resetting the tabs can remove the one the page belonged to, so the target router is chosen
    // again from the tab that is now current.
    if (tabs) {
        tabs->resetToDesktopTab();
        tabs->deactivate();
        // A page of a tab that is gone now restarts the home tab instead.
        if (DesktopTab *home = tabs->currentTab())
            navigator = home->navigator() ? RouteNavigator::of(home->navigator()) : navigator;
    }
    if (!navigator) {
        qWarning("restartAtSplash: no router above the page");
        return;
    }
    // The router may have changed above, and the home tab's one may still have pages stacked up.
    // The splash is then pushed on top of the first page, which stays.
    if (navigator->depth() > 1)
        navigator->popToFirst();
    navigator->push(routeLocationIn(navigator->kind(), QStringLiteral("splash")));
}

void restartAtSplashInLightTheme(QWidget *context)
{
    if (!context)
        return;
    // The palette is loaded after the mode is switched and before the splash is built, so the new
    // page starts with the light colours.
    setDarkMode(false);
    loadPaletteColors();
    restartAtSplash(context);
}

void openLoginPopup()
{
    QWidget *context = navigationContext();
    RouteNavigator *navigator = RouteNavigator::of(context);
    if (!navigator)
        return;
    navigator->popToFirst();
    RouteArguments arguments;
    arguments.insert(QStringLiteral("add_account"), QStringLiteral("true"));
    navigator->push(routeLocationIn(navigator->kind(), QStringLiteral("login"), arguments));
}

void notifyUiRefresh()
{
    QWidget *context = navigationContext();
    if (!context)
        return;
    if (auto *notifier = DependencyScope::find<UiRefreshNotifier>(context))
        notifier->notify();
}

} // namespace dv
