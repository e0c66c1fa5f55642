#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class DesktopTab;
class DesktopTabBar;
class DesktopTabsController;
class DesktopTaskbar;

// The home of the multi-window application: every desktop tab with its own router
// (the current one shown, hidden ones keeping their pages) and, over them along the
// bottom edge, the taskbar, which slides in while the controller is activated.
class DesktopShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    DesktopShell(DesktopTabsController *controller, QWidget *parent = nullptr);

    DesktopTabBar *tabBar() const { return m_tabs; }
    DesktopTaskbar *taskbar() const { return m_taskbar; }
    // 0 out of sight below the window, 1 in place.
    double taskbarShown() const { return m_shown; }
    QVariantAnimation &slide() { return m_slide; }

    // The router of one tab: the home tab starts at the splash, the others at their
    // first location.
    static QWidget *buildTabPages(DesktopTab *tab, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void followActivation();
    void placeTaskbar();

    QPointer<DesktopTabsController> m_controller;
    DesktopTabBar *m_tabs;
    DesktopTaskbar *m_taskbar;
    QVariantAnimation m_slide;
    double m_shown = 0;
    bool m_activated = false;
};

} // namespace dv
