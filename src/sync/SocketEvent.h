#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace dv {

// The realtime events of the agency's channel, in the order their listeners are
// registered.
enum class SocketEvent {
    offline,
    online,
    refresh,
    tokenExpired,
    kickUser,
    dravonel,
    shelves,
    file,
    district,
    hashtag,
    account,
    note,
    fileNote,
    upload,
    media,
    contact,
    chat,
    channel,
    task,
};

struct SocketEventName {
    SocketEvent event;
    const char16_t *name;
};

// Every event with the name the server sends it under.
inline constexpr std::array<SocketEventName, 19> kSocketEvents{{
    {SocketEvent::offline, u"offline_event"},
    {SocketEvent::online, u"online_event"},
    {SocketEvent::refresh, u"refresh_event"},
    {SocketEvent::tokenExpired, u"token_expired_event"},
    {SocketEvent::kickUser, u"kick_user"},
    {SocketEvent::dravonel, u"dravonel_notify"},
    {SocketEvent::shelves, u"shelf_notify"},
    {SocketEvent::file, u"property_notify"},
    {SocketEvent::district, u"district_notify"},
    {SocketEvent::hashtag, u"hashtag_notify"},
    {SocketEvent::account, u"account_notify"},
    {SocketEvent::note, u"note_notify"},
    {SocketEvent::fileNote, u"activity_notify"},
    {SocketEvent::upload, u"upload_notify"},
    {SocketEvent::media, u"media_link_notify"},
    {SocketEvent::contact, u"contact_notify"},
    {SocketEvent::chat, u"message_notify"},
    {SocketEvent::channel, u"channel_notify"},
    {SocketEvent::task, u"task_notify"},
}};

QString socketEventName(SocketEvent event);
std::optional<SocketEvent> socketEventOfName(const QString &name);

} // namespace dv
