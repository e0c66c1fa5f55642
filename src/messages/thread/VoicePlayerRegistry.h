#pragma once

#include <map>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class MediaPlayer;

// What a voice bubble hears of its player. Times are milliseconds.
struct VoiceCallbacks {
    std::function<void(bool completed)> onCompleted;
    std::function<void(qint64 duration)> onDuration;
    std::function<void(qint64 position)> onPosition;
    std::function<void(bool playing)> onPlaying;
};

// The players of the voice messages: at most one at a time, the message started last.
// Starting another message pauses and releases the one before; a recording that plays
// to its end releases every player, so the next tap starts from the beginning.
//
// Every step runs at once on the interface thread (the player's commands do not wait),
// so two quick taps cannot interleave: each finds the table as the one before left it.
class VoicePlayerRegistry : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<MediaPlayer *()>;

    // The one registry of the run, made at first use.
    static VoicePlayerRegistry &instance();
    // Tests hand in fake players; an empty factory makes mpv players without video.
    static void setPlayerFactory(PlayerFactory factory);

    // Starts, resumes (seeking to where it paused) or pauses the recording of one message.
    void play(const QString &key, const QString &path, VoiceCallbacks callbacks);
    // Seeks the player of the message, when there is one.
    void seek(const QString &key, qint64 ms);
    // Releases every player and forgets every subscription.
    void disposeAll();
    std::optional<qint64> durationOf(const QString &key) const;
    MediaPlayer *playerOf(const QString &key) const;
    int playerCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        QPointer<MediaPlayer> player;
        std::vector<QMetaObject::Connection> subscriptions;
    };
    void listen(const QString &key, Entry &entry, VoiceCallbacks callbacks);
    static void release(Entry &entry);

    std::map<QString, Entry> m_entries;
};

} // namespace dv
