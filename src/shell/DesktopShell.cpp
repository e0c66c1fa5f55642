/*
 * Stacks the tab area over the whole shell and slides the taskbar along its bottom edge. The
 * controller's changed signal reaches followActivation(), which animates m_shown, and
 * placeTaskbar() turns that fraction into a position. Each tab's pages come from buildTabPages(),
 * which gives the tab its own router and copies the router's location back into the tab.
 */
#include "shell/DesktopShell.h"

#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabBar.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/TabActions.h"
#include "common/theme/Motion.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RouteNavigator.h"

#include <QtGui/QMouseEvent>

namespace dv {

QWidget *DesktopShell::buildTabPages(DesktopTab *tab, QWidget *parent)
{
    const QString first = tab->isDesktop() ? QStringLiteral("/") : tab->initialLocation();
    auto *navigator = new RouteNavigator(RouterKind::tab, first, parent);
    tab->setNavigator(navigator);
    QPointer<DesktopTab> guarded(tab);
    QObject::connect(navigator, &RouteNavigator::locationChanged, tab, [guarded](const QString &location) {
        if (guarded)
            guarded->setCurrentPath(pathOfLocation(location));
    });
    // The router got its first location before the signal was connected, so the path is set here
    // by hand.
    if (!tab->isDesktop())
        tab->setCurrentPath(pathOfLocation(first));
    return navigator;
}

DesktopShell::DesktopShell(DesktopTabsController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("desktopShell"));
    setLayoutDirection(Qt::RightToLeft);
    m_tabs = new DesktopTabBar(controller, &DesktopShell::buildTabPages, this);
    m_taskbar = new DesktopTaskbar(controller, this);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(easeOutCurve());
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        placeTaskbar();
    });
    if (m_controller)
        connect(m_controller, &DesktopTabsController::changed, this, &DesktopShell::followActivation);
    // The starting state is applied directly; only later changes slide.
    m_activated = m_controller && m_controller->isActivated();
    m_shown = m_activated ? 1 : 0;
    placeTaskbar();
}

void DesktopShell::followActivation()
{
    const bool activated = m_controller && m_controller->isActivated();
    // The controller's signal also arrives when activation is the same as before; returning here
    // keeps a running slide from being restarted.
    if (activated == m_activated)
        return;
    m_activated = activated;
    if (activated)
        m_taskbar->refreshActions();
    m_slide.stop();
    // Starting from the current fraction lets a slide reversed halfway turn round without a jump.
    m_slide.setStartValue(m_shown);
    m_slide.setEndValue(activated ? 1.0 : 0.0);
    m_slide.start();
}

void DesktopShell::placeTaskbar()
{
    const int h = DesktopTaskbar::kHeight;
    // In a shell 600 high, m_shown 0.5 gives int(22.5) = 22, so the bar's top is at 578 and its
    // lower half hangs below the edge.
    m_taskbar->setGeometry(0, height() - int(h * m_shown), width(), h);
    m_taskbar->setVisible(m_shown > 0);
    // The tab bar fills the whole rectangle, so the taskbar has to be put above it.
    m_taskbar->raise();
}

void DesktopShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tabs->setGeometry(rect());
    placeTaskbar();
}

void DesktopShell::mousePressEvent(QMouseEvent *event)
{
    // The mouse's back button is the desktop's system back.
    if (event->button() == Qt::BackButton) {
        handleBackButton(this);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace dv
