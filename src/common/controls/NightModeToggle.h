#pragma once

#include "common/controls/TapArea.h"

#include <QtCore/QVariantAnimation>

namespace dv {

// The day and night switch of the home page's header: a track with a knob that
// carries the sun or the moon. A tap slides the knob and emits tapped(), which asks
// the owner to switch the appearance; the owner then gives the new value back.
class NightModeToggle : public TapArea {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    explicit NightModeToggle(bool nightMode, QWidget *parent = nullptr);

    bool nightMode() const { return m_nightMode; }
    // New input from the owner. A different value stops the slide where it stands
    // and is kept; the same value changes nothing.
    void setNightMode(bool nightMode);
    // Where the knob is drawn: 0 on the day side, 1 on the night side.
    double knobPosition() const;
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override { return QSize(60, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_nightMode;
    bool m_stopped = false;
    double m_position;
    QVariantAnimation m_slide;
};

} // namespace dv
