/*
 * Plays an animation through rlottie: each timer tick advances m_frame and asks for a repaint, and
 * paintEvent() renders that frame into m_buffer and draws it centred. When nothing was loaded, the
 * timer never starts and painting returns early.
 */
#include "LottieView.h"

#include <QtGui/QPainter>

#include <rlottie.h>

#include <cmath>

namespace dv {

LottieView::LottieView(const QString &path, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (!path.isEmpty())
        m_animation = rlottie::Animation::loadFromFile(path.toStdString());
    if (!m_animation)
        return;
    m_frames = m_animation->totalFrame();
    // Guards the division below; the fallback of 30 gives a 33 ms tick.
    const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
    m_tick.setInterval(static_cast<int>(std::lround(1000.0 / rate)));
    connect(&m_tick, &KitTimer::timeout, this, [this] {
        if (m_frames > 0)
            m_frame = (m_frame + 1) % m_frames;
        update();
    });
    m_tick.start();
}

// Defined here, where rlottie::Animation is complete, as the unique_ptr needs to delete it.
LottieView::~LottieView() = default;

void LottieView::paintEvent(QPaintEvent *)
{
    if (!m_animation || width() <= 0 || height() <= 0)
        return;
    size_t w = 0;
    size_t h = 0;
    m_animation->size(w, h);
    if (w == 0 || h == 0)
        return;
    // The smaller ratio keeps the proportions: a 400x400 animation in a 200x100 widget scales by
    // 0.25 to 100x100, drawn from x = 50.
    const double scale = std::min(width() / static_cast<double>(w), height() / static_cast<double>(h));
    const QSize target(std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
    const double ratio = devicePixelRatioF();
    const QSize pixels = target * ratio;
    if (m_buffer.size() != pixels)
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_buffer.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_buffer.bits()), static_cast<size_t>(pixels.width()),
                             static_cast<size_t>(pixels.height()), static_cast<size_t>(m_buffer.bytesPerLine()));
    m_animation->renderSync(m_frame, surface);
    // At ratio 2 a 200x200 pixel buffer then covers 100x100 widget units.
    m_buffer.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF((width() - target.width()) / 2.0, (height() - target.height()) / 2.0), m_buffer);
}

} // namespace dv
