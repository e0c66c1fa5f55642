/*
 * Switches between the dark and light look with a circle that grows from, or shrinks to, the theme
 * button. toggleDarkMode takes a picture of the old look and starts a short pause, afterCapture
 * changes the theme, takes the new picture and starts the animation, and finish clears the state
 * and emits switched. Layers, a child widget above the content, paints the two pictures from the
 * owner's flags meanwhile. Apart from that, the widget activates the desktop tabs once it is shown
 * and an account is present.
 */
#include "shell/ThemeSwitcher.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"
#include "platform/AppPreferences.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace dv {

// Draws the switch over the content while it runs: the old picture below or above, and
// the new look clipped to the circle.
class ThemeSwitcher::Layers : public QWidget {
public:
    explicit Layers(ThemeSwitcher *owner) : QWidget(owner), m_owner(owner)
    {
        // Clicks go through to the content below while the pictures cover it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    // Going dark, the old light picture fills the widget and the new one is clipped to the growing
    // circle. Going light, the new picture fills it and the old dark one is drawn last, in a
    // circle that shrinks as t falls from 1 to 0. During the pause m_fresh is null and that step
    // is skipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeSwitcher &s = *m_owner;
        const double t = s.m_animation.currentValue().toDouble();
        const QPointF centre = s.circleCentre();
        const double largest = s.largestRadius();
        auto circle = [&](double radius) {
            QPainterPath path;
            path.addEllipse(centre, radius, radius);
            return path;
        };
        if (s.m_revealDark && !s.m_captured.isNull())
            painter.drawPixmap(rect(), s.m_captured);
        if (!s.m_fresh.isNull()) {
            painter.save();
            if (s.m_clipNew) {
                // The growing circle eases in and out (quad).
                const double eased = cubicCurve(0.455, 0.03, 0.515, 0.955).valueForProgress(t);
                painter.setClipPath(circle(eased * largest));
            }
            painter.drawPixmap(rect(), s.m_fresh);
            painter.restore();
        }
        if (s.m_hideDark && !s.m_captured.isNull()) {
            painter.save();
            painter.setClipPath(circle(t * largest));
            painter.drawPixmap(rect(), s.m_captured);
            painter.restore();
        }
    }

private:
    ThemeSwitcher *m_owner;
};

ThemeSwitcher::ThemeSwitcher(QWidget *parent) : QWidget(parent), m_layers(new Layers(this))
{
    m_animation.setDuration(kDurationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, m_layers, [this] { m_layers->update(); });
    connect(&m_animation, &QVariantAnimation::finished, this, &ThemeSwitcher::finish);
    // The pause runs on the animation clock, like the circle it leads to.
    m_captureDelay.setDuration(kCaptureDelayMs);
    m_captureDelay.setStartValue(0);
    m_captureDelay.setEndValue(1);
    connect(&m_captureDelay, &QVariantAnimation::finished, this, &ThemeSwitcher::afterCapture);
}

void ThemeSwitcher::setContent(QWidget *content)
{
    m_content = content;
    if (content) {
        // setParent hides the widget and puts it on top of its siblings, hence the show and the
        // raising of the layers after it.
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
        m_layers->raise();
    }
}

// The button may sit anywhere in the same window, so both positions are taken in window
// coordinates and subtracted. A 40 by 40 button at (740, 60) with this widget at (0, 40) gives
// (760, 40). Without a visible button the circle starts at the top left corner.
QPointF ThemeSwitcher::circleCentre() const
{
    if (!m_button || !m_button->isVisible())
        return QPointF(0, 0);
    return QPointF(m_button->mapTo(window(), QPoint(0, 0))) - QPointF(mapTo(window(), QPoint(0, 0)))
           + QPointF(m_button->width() / 2.0, m_button->height() / 2.0);
}

double ThemeSwitcher::largestRadius() const
{
    const QPointF c = circleCentre();
    const double w = width();
    const double h = height();
    // The distance to the farther bottom corner. For 800 by 600 and a centre at (0, 0) it is the
    // larger of 1000 and 600.
    return std::max(std::hypot(w - c.x(), h - c.y()), std::hypot(c.x(), h - c.y()));
}

void ThemeSwitcher::toggleDarkMode()
{
    // Calls are ignored until finish, so the pictures and the direction cannot change in the
    // middle of a run.
    if (m_switching)
        return;
    m_switching = true;
    // grab renders the content and its children only; the layers are a sibling and never get into
    // the picture.
    m_captured = m_content ? m_content->grab() : QPixmap();
    const bool wasDark = isDarkMode();
    m_hideDark = wasDark;
    m_revealDark = !wasDark;
    m_layers->setGeometry(rect());
    m_layers->raise();
    m_layers->show();
    m_layers->update();
    m_toDark = !wasDark;
    m_captureDelay.start();
}

void ThemeSwitcher::afterCapture()
{
    // The mode and the palette must change before the second grab, or m_fresh would show the old
    // look again.
    setDarkMode(m_toDark);
    saveNightMode(m_toDark);
    loadPaletteColors();
    m_fresh = m_content ? m_content->grab() : QPixmap();
    if (m_toDark) {
        m_clipNew = true;
        m_animation.setDirection(QAbstractAnimation::Forward);
    } else {
        // The same 0 to 1 animation run backwards: t starts at 1, so the old dark picture covers
        // everything before it shrinks.
        m_animation.setDirection(QAbstractAnimation::Backward);
    }
    m_animation.start();
}

void ThemeSwitcher::finish()
{
    m_revealDark = false;
    m_hideDark = false;
    m_clipNew = false;
    // Cleared before the signal, so a slot connected to switched may start the next switch.
    m_switching = false;
    m_fresh = {};
    m_layers->hide();
    Q_EMIT switched(m_toDark);
}

void ThemeSwitcher::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    activateTabs();
}

void ThemeSwitcher::setHasCurrentAccount(bool has)
{
    m_hasAccount = has;
    activateTabs();
}

void ThemeSwitcher::activateTabs()
{
    // Once per page, and only while it is on screen: a page left under the splash
    // after a logout must not bring the taskbar back.
    if (m_tabsActivated || !m_shownOnce || !m_hasAccount || !isVisible() || !AppGlobals::multiWindowMode())
        return;
    // The flag is set only when a controller is found; otherwise a later call may try again.
    if (auto *tabs = DependencyScope::find<DesktopTabsController>(this)) {
        m_tabsActivated = true;
        tabs->activate();
    }
}

void ThemeSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    m_layers->setGeometry(rect());
}

} // namespace dv
