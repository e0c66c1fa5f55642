#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

namespace dv {

class DesktopTab;
class DesktopTabView;
class DesktopTabsController;

// The area of the desktop shell that shows the current tab: one tab view per open
// tab, kept while the tab is open, the current one on top. A back request goes
// through the tabs' back handling first.
class DesktopTabBar : public QWidget {
    Q_OBJECT
public:
    // Builds the view of a tab's own router; called once per tab.
    // Builds a tab's pages under parent, so that the first page finds what the tree
    // above it provides (the session) while it is built.
    using PagesBuilder = std::function<QWidget *(DesktopTab *tab, QWidget *parent)>;

    DesktopTabBar(DesktopTabsController *controller, PagesBuilder pages, QWidget *parent = nullptr);

    DesktopTabView *viewOf(const QString &tabId) const;
    DesktopTabView *currentView() const;
    int viewCount() const { return int(m_views.size()); }
    // The will-pop check around the shown tab: true lets the back action through.
    QCoro::Task<bool> willPop();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    QPointer<DesktopTabsController> m_controller;
    PagesBuilder m_pages;
    std::map<QString, QPointer<DesktopTabView>> m_views;
};

} // namespace dv
