#include "common/controls/NightModeToggle.h"

#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"

#include <QtGui/QPainter>

namespace dv {

NightModeToggle::NightModeToggle(bool nightMode, QWidget *parent)
    : TapArea(parent), m_nightMode(nightMode), m_position(nightMode ? 1.0 : 0.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("حالت شب"));
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(easeInOutCurve());
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    // Made before any connection of the owner's, so the slide starts before it hears the tap.
    connect(this, &TapArea::tapped, this, [this] {
        m_stopped = false;
        m_slide.stop();
        m_slide.setStartValue(m_position);
        m_slide.setEndValue(m_nightMode ? 0.0 : 1.0);
        m_slide.start();
    });
}

void NightModeToggle::setNightMode(bool nightMode)
{
    if (nightMode == m_nightMode)
        return;
    // The appearance has already switched under the knob: the slide stops where it
    // is rather than jumping back, and the new value is kept.
    m_slide.stop();
    m_stopped = true;
    m_nightMode = nightMode;
    update();
}

double NightModeToggle::knobPosition() const
{
    if (isSliding() || m_stopped)
        return m_position;
    return m_nightMode ? 1.0 : 0.0;
}

void NightModeToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Laid out left to right whatever the page's direction: day on the left.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const double p = knobPosition();
    QColor day(0x90, 0xCA, 0xF9);
    QColor night(0x26, 0x32, 0x38);
    const QColor tone = QColor::fromRgbF(day.redF() + (night.redF() - day.redF()) * p,
                                         day.greenF() + (night.greenF() - day.greenF()) * p,
                                         day.blueF() + (night.blueF() - day.blueF()) * p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double side = track.height() - 4;
    const QRectF knob(track.left() + 2 + (track.width() - side - 4) * p, track.top() + 2, side, side);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawEllipse(knob);
    const bool moon = p >= 0.5;
    AppIcon::mdi(moon ? QStringLiteral("weatherNight") : QStringLiteral("weatherSunny"))
        .paint(painter, knob, side - 6, moon ? QColor(0x37, 0x47, 0x4F) : QColor(0xFF, 0xA0, 0x00));
}

} // namespace dv
