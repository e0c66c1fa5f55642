/*
 * Plays voice messages through one shared registry that maps a message key to its player and
 * signal connections. play() either toggles the player the key already has or releases all entries
 * and builds a new one, connecting the callbacks before opening the file. Players work in seconds
 * and the callers in milliseconds, so times are converted on the way in and out. The entries hold
 * players by weak pointers, so release() has to delete them.
 */
#include "messages/thread/VoicePlayerRegistry.h"

#include "common/media/MpvPlayer.h"

#include <cmath>

namespace dv {

namespace {

VoicePlayerRegistry::PlayerFactory &playerFactory()
{
    // Empty until setPlayerFactory() is called; play() then builds an mpv player.
    static VoicePlayerRegistry::PlayerFactory factory;
    return factory;
}

qint64 millis(double seconds)
{
    return qint64(std::llround(seconds * 1000));
}

} // namespace

VoicePlayerRegistry &VoicePlayerRegistry::instance()
{
    // Never destroyed: bubbles of every thread share it for the whole run.
    static auto *registry = new VoicePlayerRegistry;
    return *registry;
}

void VoicePlayerRegistry::setPlayerFactory(PlayerFactory factory)
{
    playerFactory() = std::move(factory);
}

void VoicePlayerRegistry::release(Entry &entry)
{
    // Disconnecting comes before stop(), so that signals sent by stopping no longer reach the
    // callbacks.
    for (const auto &subscription : entry.subscriptions)
        QObject::disconnect(subscription);
    entry.subscriptions.clear();
    if (MediaPlayer *player = entry.player) {
        player->stop();
        // A player may be the one whose signal is being handled.
        player->deleteLater();
    }
    entry.player = nullptr;
}

void VoicePlayerRegistry::play(const QString &key, const QString &path, VoiceCallbacks callbacks)
{
    for (auto &[other, entry] : m_entries) {
        if (other != key && entry.player && entry.player->isPlaying())
            entry.player->pause();
    }
    // A key that still has a player only toggles it. The callbacks passed in are not used on this
    // path: those of the call that made the player stay connected.
    if (const auto found = m_entries.find(key); found != m_entries.end() && found->second.player) {
        MediaPlayer &player = *found->second.player;
        const double position = player.position();
        if (!player.isPlaying() && position > 0) {
            player.seek(position);
            player.play();
        } else {
            player.pause();
        }
        return;
    }
    // Reached for a new key, or one whose player has been destroyed. Clearing the table first
    // keeps it at one entry.
    disposeAll();
    const PlayerFactory &factory = playerFactory();
    MediaPlayer *player = factory ? factory() : new MpvPlayer(MpvPlayer::Settings{false, {}});
    Entry &entry = m_entries[key];
    entry.player = player;
    // Connected before open() so that signals sent while opening are heard.
    listen(key, entry, std::move(callbacks));
    player->open(path);
    player->play();
}

void VoicePlayerRegistry::listen(const QString &key, Entry &entry, VoiceCallbacks callbacks)
{
    Q_UNUSED(key)
    for (const auto &subscription : entry.subscriptions)
        QObject::disconnect(subscription);
    entry.subscriptions.clear();
    MediaPlayer *player = entry.player;
    // The four connections share one copy of the callbacks, which lives as long as one of them
    // holds it.
    auto shared = std::make_shared<VoiceCallbacks>(std::move(callbacks));
    entry.subscriptions.push_back(connect(player, &MediaPlayer::positionChanged, this, [shared](double seconds) {
        if (shared->onPosition)
            shared->onPosition(millis(seconds));
    }));
    entry.subscriptions.push_back(connect(player, &MediaPlayer::durationChanged, this, [shared](double seconds) {
        if (shared->onDuration)
            shared->onDuration(millis(seconds));
    }));
    entry.subscriptions.push_back(connect(player, &MediaPlayer::playingChanged, this, [shared](bool playing) {
        if (shared->onPlaying)
            shared->onPlaying(playing);
    }));
    // The end is only passed on here; this handler does not release the player.
    entry.subscriptions.push_back(connect(player, &MediaPlayer::ended, this, [shared] {
        if (shared->onCompleted)
            shared->onCompleted(true);
    }));
}

void VoicePlayerRegistry::seek(const QString &key, qint64 ms)
{
    // Dividing as double keeps the fraction: 1500 ms is 1.5 s. Without a player the call does
    // nothing.
    if (MediaPlayer *player = playerOf(key))
        player->seek(double(ms) / 1000);
}

void VoicePlayerRegistry::disposeAll()
{
    // Release must come before clear(): dropping the weak pointers alone would leave the players
    // alive.
    for (auto &[key, entry] : m_entries)
        release(entry);
    m_entries.clear();
}

std::optional<qint64> VoicePlayerRegistry::durationOf(const QString &key) const
{
    const MediaPlayer *player = playerOf(key);
    if (!player)
        return std::nullopt;
    return millis(player->duration());
}

MediaPlayer *VoicePlayerRegistry::playerOf(const QString &key) const
{
    // Null stands both for an unknown key and for an entry whose player has been destroyed.
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.player.data();
}

} // namespace dv
