#pragma once

#include "messages/thread/MessageBubble.h"

#include <QtCore/QObject>

#include <optional>

namespace dv {

class AppText;
class RealNotifier;
class VoicePlayerRegistry;

// The playing and download state of one voice message, kept by the thread per message
// id outside the list's rows, so that scrolling keeps a running download and the
// position shown.
class VoiceBubbleState : public QObject {
    Q_OBJECT
public:
    VoiceBubbleState(const ThreadMessage &message, VoicePlayerRegistry &registry, QObject *parent = nullptr);
    ~VoiceBubbleState() override;

    const QString &messageId() const { return m_id; }
    const QString &uri() const { return m_uri; }
    std::optional<QString> localPath() const { return m_localPath; }
    std::optional<qint64> duration() const { return m_duration; }
    std::optional<qint64> position() const { return m_position; }
    bool isReady() const { return m_ready; }
    bool isDownloading() const { return m_downloading; }
    bool isPlaying() const { return m_playing; }
    RealNotifier &receivedBytes() const { return *m_received; }
    qint64 totalBytes() const { return m_total; }
    VoicePlayerRegistry &registry() const { return m_registry; }

    // Fetches a remote recording into the media cache (nothing when it is ready or
    // already fetching); a failed fetch clears the flag, so the download icon returns.
    void prepareRemoteAudio();
    // A tap on the play control.
    void play();
    // A tap on the seek bar at a fraction of the length.
    void seekTo(double fraction);
    // The time under the player row, and the seek bar's value.
    QString timeText() const;
    double seekValue() const;

Q_SIGNALS:
    void changed();

private:
    QString m_id;
    QString m_uri;
    VoicePlayerRegistry &m_registry;
    std::optional<QString> m_localPath;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_position;
    bool m_ready = false;
    bool m_downloading = false;
    bool m_playing = false;
    RealNotifier *m_received;
    qint64 m_total = 0;
};

// A voice message: the quote, the play control (a download button, its ring, or the
// pulsing play glyph), the tap-only seek bar, the time, the caption and the footer.
class AudioMessageBubble : public MessageBubble {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;

    AudioMessageBubble(ThreadMessage message, BubbleServicesRef services, std::shared_ptr<VoiceBubbleState> state,
                       QWidget *parent = nullptr);

    int maxWidth() const override { return kMaxWidth; }
    int idealWidth(int available) const override { return std::max(kMinWidth, std::min(available, kMaxWidth)); }
    std::vector<MessageMenuItem> menuItems() const override;
    VoiceBubbleState &state() const { return *m_state; }
    QWidget *playControl() const { return m_control; }
    QWidget *seekBar() const { return m_seek; }
    QString timeText() const;
    // What the play control shows now.
    enum class Control { download, progress, play };
    Control control() const;

protected:
    void addContent(QVBoxLayout *column) override;
    QString copyText() const override { return m_message.caption(); }
    MessageMenu::Look menuLook() const override { return MessageMenu::Look::labelFirst; }

private:
    void refresh();
    void rebuildControl();

    std::shared_ptr<VoiceBubbleState> m_state;
    QWidget *m_control = nullptr;
    QWidget *m_controlContent = nullptr;
    Control m_shown = Control::download;
    QWidget *m_seek = nullptr;
    AppText *m_time = nullptr;
};

} // namespace dv
