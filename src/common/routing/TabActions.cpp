/*
 * Decides what back, close and minimize do for a page that may sit in a desktop tab. Back works on
 * the application's current tab, while closing and minimizing work on the tab that encloses the
 * context. Tabs are changed through the controller found above the context, and pages through the
 * nearest navigator.
 */
#include "common/routing/TabActions.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PageNavigator.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

// Answers true when the caller should carry on with its usual back handling, and false when the
// press was dealt with here.
QCoro::Task<bool> handleBackButton(QWidget *context)
{
    QPointer<DesktopTabsController> tabs = DependencyScope::find<DesktopTabsController>(context);
    QPointer<DesktopTab> tab = AppGlobals::currentDesktopTab();
    if (!tab)
        co_return true;
    qDebug() << "back: current tab" << tab->id();
    if (tab->isDesktop()) {
        qDebug() << "back: home tab, handled as usual";
        co_return true;
    }
    PageNavigator *navigator = tab->navigator() ? PageNavigator::of(tab->navigator()) : nullptr;
    if (navigator && navigator->canGoBack()) {
        qDebug() << "back: the tab goes back a page";
        // The answer is not used: a page that refuses to close still consumes the press, and the
        // tab stays open.
        co_await navigator->maybeGoBack();
        co_return false;
    }
    if (tab->isOnInitialPage()) {
        qDebug() << "back: the tab is on its first page and closes";
        if (tabs)
            tabs->closeTab(tab->id());
        co_return false;
    }
    qDebug() << "back: no case matches, let through";
    co_return true;
}

void closeCurrentTab(QWidget *context)
{
    DesktopTab *tab = DesktopTabScope::tabOf(context);
    if (!tab)
        return;
    if (auto *tabs = DependencyScope::find<DesktopTabsController>(context))
        tabs->closeTab(tab->id());
}

void leaveRoute(QWidget *context)
{
    // Calls goBack() directly, without asking canGoBack() first or falling back to closing the
    // tab.
    if (PageNavigator *navigator = PageNavigator::of(context))
        navigator->goBack();
}

void closeScreen(QWidget *context)
{
    PageNavigator *navigator = PageNavigator::of(context);
    if (navigator && navigator->canGoBack())
        navigator->goBack();
    else
        closeCurrentTab(context);
}

QPointF minimizeTarget(int tabPosition, double windowHeight)
{
    // Position 2 in a window 800 high gives x = 2 * 131 + 66 = 328 and y = 777.5.
    return QPointF(tabPosition * 131 + 66, windowHeight - 22.5);
}

void minimizeCurrentTab(QWidget *context)
{
    DesktopTab *tab = DesktopTabScope::tabOf(context);
    if (!tab)
        return;
    auto *tabs = DependencyScope::find<DesktopTabsController>(context);
    if (!tabs)
        return;
    const double height = context->window() ? context->window()->height() : 0;
    tabs->minimizeTab(tab->id(), minimizeTarget(tabs->indexOfTab(tab->id()), height));
}

} // namespace dv
