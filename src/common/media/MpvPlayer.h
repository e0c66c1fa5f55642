#pragma once

#include "MediaPlayer.h"

#include <QtCore/QList>

#include <utility>

struct mpv_handle;

namespace dv {

// A player over libmpv. Its events are drained on the interface thread: mpv's
// wake-up call only queues a call to drainEvents(), which reads every waiting
// event without blocking.
class MpvPlayer : public MediaPlayer {
    Q_OBJECT
public:
    struct Settings {
        bool video = false;   // false: no video output at all (voice notes)
        QString audioOutput;  // mpv's "ao"; empty for the system's default, "null" for none
        // Further mpv options set before the player starts (a video's subtitle style).
        QList<std::pair<QByteArray, QByteArray>> options;
    };

    explicit MpvPlayer(Settings settings, QObject *parent = nullptr);
    explicit MpvPlayer(QObject *parent = nullptr) : MpvPlayer(Settings{}, parent) {}
    ~MpvPlayer() override;

    bool isValid() const { return m_mpv != nullptr; }

    void open(const QString &source) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }

    bool isOpened() const override { return m_opened; }
    bool isPlaying() const override { return m_opened && !m_paused && !m_ended; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }

    QWidget *createVideoSurface(QWidget *parent) override;

    mpv_handle *handle() const { return m_mpv; }

Q_SIGNALS:
    // Before the handle goes: video surfaces release their renderers.
    void closing();

private:
    Q_INVOKABLE void drainEvents();
    void command(std::initializer_list<QByteArray> arguments);
    void setFlag(const char *name, bool value);
    void handlePropertyChange(const char *name, int format, void *data);

    Settings m_settings;
    mpv_handle *m_mpv = nullptr;
    bool m_opened = false;
    bool m_paused = false;
    bool m_ended = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
};

} // namespace dv
