#pragma once

#include "common/clock/KitTimer.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace dv {

// Plays a Lottie animation file in a loop, fitted inside the widget. A file that
// cannot be read leaves the area empty.
class LottieView : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(const QString &path, QWidget *parent = nullptr);
    ~LottieView() override;
    bool isLoaded() const { return m_animation != nullptr; }
    size_t frameCount() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<rlottie::Animation> m_animation;
    size_t m_frames = 0;
    size_t m_frame = 0;
    KitTimer m_tick;
    QImage m_buffer;
};

} // namespace dv
