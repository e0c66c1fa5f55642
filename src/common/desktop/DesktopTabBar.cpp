/*
 * Keeps one view per open tab in step with the controller. The constructor and each changed signal
 * run sync(), which drops views of closed tabs, builds views for new ones, shows the current one
 * and publishes the current tab to AppGlobals. The other views are hidden rather than rebuilt, so
 * their widgets live on.
 */
#include "common/desktop/DesktopTabBar.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabView.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/TabActions.h"

namespace dv {

DesktopTabBar::DesktopTabBar(DesktopTabsController *controller, PagesBuilder pages, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_pages(std::move(pages))
{
    setLayoutDirection(Qt::RightToLeft);
    if (m_controller)
        connect(m_controller, &DesktopTabsController::changed, this, &DesktopTabBar::sync);
    sync();
}

DesktopTabView *DesktopTabBar::viewOf(const QString &tabId) const
{
    const auto found = m_views.find(tabId);
    return found == m_views.end() ? nullptr : found->second.data();
}

DesktopTabView *DesktopTabBar::currentView() const
{
    return m_controller ? viewOf(m_controller->currentId()) : nullptr;
}

QCoro::Task<bool> DesktopTabBar::willPop()
{
    co_return co_await handleBackButton(this);
}

void DesktopTabBar::sync()
{
    if (!m_controller)
        return;
    // Views of closed tabs go; new tabs get theirs.
    for (auto it = m_views.begin(); it != m_views.end();) {
        // A view destroyed elsewhere reads as null here; its entry goes too, and the next loop
        // builds a new view if the tab is still open.
        if (!m_controller->tab(it->first) || !it->second) {
            // Deletion is deferred because a call made from inside this view may have led here.
            if (it->second)
                it->second->deleteLater();
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    for (DesktopTab *tab : m_controller->tabs()) {
        if (m_views.count(tab->id()))
            continue;
        QWidget *pages = m_pages ? m_pages(tab, this) : new QWidget;
        auto *view = new DesktopTabView(tab, pages, m_controller, this);
        // Sized at once, since resizeEvent() reaches a new view only at the next resize.
        view->setGeometry(rect());
        m_views.emplace(tab->id(), view);
    }
    const QString current = m_controller->currentId();
    for (auto &[id, view] : m_views) {
        const bool shown = id == current;
        view->setVisible(shown);
        if (shown)
            view->raise();
    }
    AppGlobals::setCurrentDesktopTab(m_controller->currentTab());
}

void DesktopTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (auto &[id, view] : m_views) {
        if (view)
            view->setGeometry(rect());
    }
}

} // namespace dv
