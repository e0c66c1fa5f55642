/*
 * Paints a play or pause glyph over a pulse that loops while the playing flag is set. The options
 * are the input: the constructor and setConfiguration store them and call follow, which starts or
 * stops the animation. Each animation step stores its phase in m_t and repaints, and paintEvent
 * hands that phase to the pulse painter.
 */
#include "VoiceWaveform.h"

#include "common/painters/Painters.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace dv {

namespace {
// The toolkit's default icon size.
constexpr double kGlyphSize = 24;
} // namespace

VoiceWaveform::VoiceWaveform(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(kPulseMs);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toDouble();
        update();
    });
    follow();
}

VoiceWaveform::~VoiceWaveform()
{
    m_pulse.stop();
}

void VoiceWaveform::setConfiguration(Options options)
{
    m_options = std::move(options);
    follow();
    // Needed because a stopped pulse causes no repaint, while the glyph or colour may have
    // changed.
    update();
}

void VoiceWaveform::follow()
{
    if (!m_options.playing) {
        // Stops where it stands.
        m_pulse.stop();
        return;
    }
    // New options during playback must not restart the pulse.
    if (m_pulse.state() == QAbstractAnimation::Running)
        return;
    // Saved first, because start goes back to time 0 and can overwrite m_t through valueChanged. A
    // phase of 0.4 resumes at 400 ms.
    const double from = m_t;
    m_pulse.start();
    m_pulse.setCurrentTime(static_cast<int>(from * kPulseMs));
}

AppIcon VoiceWaveform::glyph() const
{
    return AppIcon::material(m_options.playing ? kPauseGlyph : kPlayGlyph);
}

QColor VoiceWaveform::glyphColor() const
{
    return isDarkMode() ? darkenColor(m_options.color, 0.5) : AppPalette::white();
}

QRectF VoiceWaveform::glyphBox() const
{
    // 60 × 60 (or the given box) in the middle, or smaller when the widget leaves less room.
    const double side = std::min({double(m_options.box), double(width()), double(height())});
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void VoiceWaveform::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = glyphBox();
    painter.save();
    painter.translate(box.topLeft());
    PlayingPulsePainter{m_t, m_options.playing, m_options.color}.paint(painter, box.size());
    // The pulse is drawn from the box's corner as origin, whereas the glyph takes the box in
    // widget coordinates, so the shift is undone in between.
    painter.restore();
    glyph().paint(painter, box, kGlyphSize, glyphColor());
}

} // namespace dv
