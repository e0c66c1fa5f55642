#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace dv {

// The content of a voice note's play button once the note can be played: a play
// or pause glyph, with rings breathing around it while the note plays.
class VoiceWaveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBox = 60;
    static constexpr int kPulseMs = 1000;
    // Room around the box for the breathing rings.
    static constexpr int kRingRoom = 12;

    struct Options {
        bool playing = false;
        QColor color;
        // The glyph's box; the bubble's button makes it 45. The widget adds room for the rings.
        int box = kBox;
    };

    explicit VoiceWaveform(Options options, QWidget *parent = nullptr);
    ~VoiceWaveform() override;

    // A parent that draws again with new inputs: repeating follows the playing flag,
    // from where the pulse stands.
    void setConfiguration(Options options);
    const Options &options() const { return m_options; }

    AppIcon glyph() const;
    QColor glyphColor() const;
    // The pulse's phase, 0..1.
    double pulse() const { return m_t; }
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }
    QVariantAnimation &pulseAnimation() { return m_pulse; }

    // The play and pause glyphs of the Material Icons font; never mirrored.
    static constexpr char32_t kPlayGlyph = 0xE037;
    static constexpr char32_t kPauseGlyph = 0xE034;

    QSize sizeHint() const override { return QSize(m_options.box + 2 * kRingRoom, m_options.box + 2 * kRingRoom); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    QRectF glyphBox() const;

    Options m_options;
    double m_t = 0;
    QVariantAnimation m_pulse;
};

} // namespace dv
