/*
 * Draws a check box and a sliding switch by hand and keeps the state of each. A tap reaches them
 * through the tapped() signal of TapArea and ends in change() or flip(), which store the new
 * value, redraw and then emit changed(). The owner's setters, setValue() and setShownValue(),
 * store and redraw without a signal, so a slot of changed() may call them without starting a loop.
 */
#include "CheckControls.h"

#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

AppCheckBox::AppCheckBox(bool value, QWidget *parent) : TapArea(parent), m_value(value)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setCheckable(false);
    connect(this, &TapArea::tapped, this, [this] { toggle(); });
}

void AppCheckBox::setValue(bool value)
{
    m_value = value;
    update();
}

// The value is stored before the signal goes out, so a slot that reads value() finds the new one.
// There is no test for equality: setting the value already shown is reported again.
void AppCheckBox::change(std::optional<bool> value)
{
    m_value = value.value_or(false);
    update();
    Q_EMIT changed(m_value);
}

void AppCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath round;
    round.addEllipse(QRectF(rect()));
    paintInk(painter, round, AppPalette::green());
    // An 18-pixel square in the middle: in the 32 × 32 widget it runs from 7 to 25 both ways.
    const QRectF box(QPointF(width() / 2.0 - 9, height() / 2.0 - 9), QSizeF(18, 18));
    if (m_value) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::green());
        painter.drawRoundedRect(box, 2, 2);
        QPen tick(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        QPainterPath mark;
        mark.moveTo(box.left() + 4, box.top() + 9.5);
        mark.lineTo(box.left() + 7.5, box.top() + 13);
        mark.lineTo(box.left() + 14, box.top() + 5.5);
        painter.drawPath(mark);
    } else {
        painter.setPen(QPen(AppPalette::textSecondary(), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen two pixels wide reaches one pixel to each side of its path. Drawn one pixel in,
        // the empty box has the same outer edge as the filled one.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 1.5, 1.5);
    }
}

// The argument says whether the switch can be used, not whether it is on: it starts off until the
// owner calls setShownValue().
AppSwitch::AppSwitch(bool enabled, QWidget *parent) : TapArea(parent), m_enabled(enabled)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(sizeHint());
    setEnabled(enabled);
    connect(this, &TapArea::tapped, this, [this] { flip(); });
    m_slide.setDuration(150);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
}

void AppSwitch::setShownValue(bool value)
{
    m_value = value;
    // A slide still running would go on writing m_position and move the thumb away from the value
    // set here.
    m_slide.stop();
    m_position = value ? 1 : 0;
    update();
}

void AppSwitch::setSwitchEnabled(bool enabled)
{
    m_enabled = enabled;
    setEnabled(enabled);
}

void AppSwitch::flip()
{
    if (!m_enabled)
        return;
    m_value = !m_value;
    m_slide.stop();
    // The slide starts where the thumb is drawn now. A second tap at 0.4 on the way to on
    // therefore runs from 0.4 back to 0 without a jump.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(m_value ? 1.0 : 0.0);
    m_slide.start();
    update();
    // Last, because a slot may call setShownValue(), which ends the slide just started.
    Q_EMIT changed(m_value);
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(8, height() / 2.0 - 7, 36, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_value ? AppPalette::green() : AppPalette::panel());
    painter.drawRoundedRect(track, 7, 7);
    if (!m_value) {
        painter.setPen(QPen(AppPalette::divider(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    }
    // The thumb runs from the left (off) to the right (on).
    const double x = track.left() + m_position * track.width();
    // The track is 36 wide from x = 8, so the centre is at 8 when off, 26 halfway and 44 when on.
    // Colours and icon follow m_value and change at once; only the place follows m_position.
    const QPointF centre(x, height() / 2.0);
    QPainterPath thumb;
    thumb.addEllipse(centre, 10, 10);
    paintShadow(painter, thumb, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_value ? QColor(Qt::white) : AppPalette::listIcon());
    painter.drawPath(thumb);
    const QRectF iconBox(centre.x() - 10, centre.y() - 10, 20, 20);
    if (m_value)
        AppIcon::mdi(QStringLiteral("check")).paint(painter, iconBox, 12, AppPalette::green());
    else
        AppIcon::mdi(QStringLiteral("close")).paint(painter, iconBox, 12, AppPalette::background());
}

} // namespace dv
