#pragma once

#include "common/media/VideoView.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <utility>

class QSlider;

namespace dv {

class ScreenAwake;
class TapArea;

// The subtitle style of the viewer's videos, as the player's options: white, size 32 on
// 67% black, centred, 16 from the sides and 24 from the bottom.
QList<std::pair<QByteArray, QByteArray>> attachmentSubtitleOptions();

// One video of the attachment viewer: the video view, a tap area over all but the
// bottom 60 and, in those 60, play/pause and a seek bar. The screen stays awake while
// it plays; it pauses when the window is minimised or the application is hidden, and
// does not play again by itself.
class AttachmentVideo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlsHeight = 60;

    explicit AttachmentVideo(const QString &address, QWidget *parent = nullptr);
    ~AttachmentVideo() override;

    // Tests play the part of the media engine; empty restores libmpv.
    static void setPlayerFactory(VideoPlayerState::PlayerFactory factory);

    VideoView *view() const { return m_view; }
    VideoPlayerState &state() { return m_view->state(); }
    TapArea *tapArea() const { return m_tap; }
    QWidget *controls() const { return m_controls; }
    TapArea *playButton() const { return m_play; }
    QSlider *seekBar() const { return m_seek; }
    bool keepsScreenAwake() const;

    void togglePlaying();

Q_SIGNALS:
    void tapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void pauseInBackground();

    VideoView *m_view;
    TapArea *m_tap;
    QWidget *m_controls;
    TapArea *m_play;
    QSlider *m_seek;
    ScreenAwake *m_awake;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace dv
