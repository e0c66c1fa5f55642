/*
 * Shows a tab's pages and animates them into and out of the tab's button. refresh() compares the
 * minimised flag with the animation's progress and starts or reverses the run; each step reaches
 * setValue(), where 1 is fully shown and 0 fully shrunk. In between, the live pages are hidden and
 * a grabbed picture is painted, scaled about the tab's target point.
 */
#include "DesktopTabView.h"

#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DesktopTabScope.h"
#include "common/theme/Motion.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace dv {

DesktopTabView::DesktopTabView(DesktopTab *tab, QWidget *pages, DesktopTabsController *controller, QWidget *parent)
    : QWidget(parent), m_tab(tab), m_scope(new DesktopTabScope(tab, this))
{
    auto *fill = new QVBoxLayout(m_scope);
    fill->setContentsMargins(0, 0, 0, 0);
    if (pages)
        fill->addWidget(pages);
    m_animation.setDuration(300);
    m_animation.setLoopCount(1);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_progress = progress.toDouble();
        // Progress runs from 0, shown, to 1, minimised, so the drawn value is its eased
        // complement.
        setValue(1.0 - easeInOutCurve().valueForProgress(m_progress));
    });
    if (controller) {
        connect(controller, &DesktopTabsController::changed, this, &DesktopTabView::refresh);
        // Shrunk into its button, the tab gives way to the home tab.
        connect(&m_animation, &QAbstractAnimation::finished, this, [this, controller = QPointer(controller)] {
            // A backward run ends with the tab shown, so only a forward one reports to the
            // controller.
            if (controller && m_tab && m_animation.direction() == QAbstractAnimation::Forward)
                controller->finishMinimize(m_tab->id());
        });
    }
    refresh();
}

QPointF DesktopTabView::zoomCentre() const
{
    if (!m_tab || !m_tab->targetPoint())
        return mapFrom(window(), QPointF(0, 0));
    // The target is given in the window's coordinates; a view without a box zooms about its corner.
    if (width() <= 0 || height() <= 0)
        return QPointF(0, 0);
    return mapFrom(window(), *m_tab->targetPoint());
}

void DesktopTabView::refresh()
{
    if (!m_tab)
        return;
    const auto direction = m_tab->isMinimized() ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const double target = m_tab->isMinimized() ? 1.0 : 0.0;
    if (m_progress == target && m_animation.state() != QAbstractAnimation::Running)
        return;
    if (m_animation.state() == QAbstractAnimation::Running && m_animation.direction() == direction)
        return;
    // Taken while the pages are still visible, because the first step hides them; a picture from a
    // run under way is kept.
    if (m_picture.isNull() && m_scope->isVisible())
        m_picture = m_scope->grab();
    // A reversal mid-way turns back from where the tab stands.
    if (m_animation.state() == QAbstractAnimation::Running) {
        m_animation.setDirection(direction);
        return;
    }
    m_animation.setDirection(direction);
    // Started backward, the animation begins at its end value, so a restored tab grows from
    // progress 1 down to 0.
    m_animation.start();
}

void DesktopTabView::setValue(double value)
{
    m_value = value;
    const bool settledShown = value >= 1.0;
    if (settledShown) {
        // Dropping the picture makes the next run grab the pages as they look by then.
        m_picture = QPixmap();
        m_scope->show();
    } else {
        if (m_picture.isNull())
            m_picture = m_scope->grab();
        m_scope->hide();
    }
    // Fully shrunk, the view draws nothing but may still cover the area, so mouse events pass
    // through it.
    setAttribute(Qt::WA_TransparentForMouseEvents, value <= 0.0);
    update();
}

bool DesktopTabView::event(QEvent *event)
{
    // The picture drawn while the tab shrinks or grows shows the pages in the old
    // colours: take it again once every widget has the new ones.
    if (isThemeChange(event) && !m_picture.isNull()) {
        QTimer::singleShot(0, this, [this] {
            // The run may have ended before the timer fires, and the live pages then need no
            // picture.
            if (m_picture.isNull())
                return;
            m_picture = m_scope->grab();
            update();
        });
    }
    return QWidget::event(event);
}

void DesktopTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scope is in no layout of this view, so its size is set by hand.
    m_scope->setGeometry(rect());
}

void DesktopTabView::paintEvent(QPaintEvent *)
{
    if (m_value >= 1.0 || m_value <= 0.0 || m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_value);
    const QPointF q = zoomCentre();
    // Together the three steps map p to q + value × (p − q), so q stays fixed. At value 0.5 with q
    // at (100, 700), the corner (0, 0) lands on (50, 350).
    painter.translate(q);
    painter.scale(m_value, m_value);
    painter.translate(-q);
    painter.drawPixmap(QRectF(rect()), m_picture, QRectF(m_picture.rect()));
}

} // namespace dv
