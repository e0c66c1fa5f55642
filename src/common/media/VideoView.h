#pragma once

#include "MediaPlayer.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace dv {

class AppSpinner;
class AppText;

// Plays one video address: a complete copy from "<temp>/cachevideo" when there
// is one; otherwise the network stream at once while the cache copies the video
// in the background, and the copy from the same position once it is complete.
class VideoPlayerState : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
    // How long the switch to the copy waits for each answer of the player.
    static constexpr std::chrono::milliseconds kSwitchPatience{15000};

    // Without a factory the player is libmpv with video output.
    explicit VideoPlayerState(QString address, PlayerFactory makePlayer = {}, QObject *parent = nullptr);
    // Stops the player if a source was opened.
    ~VideoPlayerState() override;

    static QString cacheFolder();

    const QString &address() const { return m_address; }
    const QString &cachedPath() const { return m_cachedPath; }
    bool ready() const { return m_ready; }
    bool shown() const { return m_shown; }
    double percent() const { return m_percent; }
    bool playsCachedCopy() const { return m_playsCopy; }
    bool hasPlayer() const { return m_player != nullptr; }
    MediaPlayer &player(); // made on first use

    QCoro::Task<void> prepareVideo();
    void openSource(const QString &source);
    QCoro::Task<void> switchToCachedFile();

Q_SIGNALS:
    void changed();

private:
    void startCopy();
    bool copyIsComplete() const;

    QString m_address;
    QString m_cachedPath;
    bool m_ready = false;
    bool m_shown = false;
    double m_percent = 0;
    qint64 m_total = -1;
    bool m_playsCopy = false;
    PlayerFactory m_makePlayer;
    std::unique_ptr<MediaPlayer> m_player;
};

// The video element of a message: a 60 × 60 waiting box with the copy's
// percentage until a source is open, then the video fitted on black.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(const QString &address, QWidget *parent = nullptr,
                       VideoPlayerState::PlayerFactory makePlayer = {});
    ~VideoView() override;

    VideoPlayerState &state() { return *m_state; }
    QWidget *waitingBox() const { return m_waiting; }
    AppText *percentText() const { return m_percentText; }
    QWidget *videoSurface() const { return m_surface; }

    QSize sizeHint() const override { return {240, 180}; }

Q_SIGNALS:
    // The enclosing bubble shows its controls while the pointer is over the video.
    void hoverChanged(bool hovered);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    std::unique_ptr<VideoPlayerState> m_state;
    QWidget *m_surface = nullptr;
    QWidget *m_waiting = nullptr;
    AppSpinner *m_spinner = nullptr;
    AppText *m_percentText = nullptr;
};

} // namespace dv
