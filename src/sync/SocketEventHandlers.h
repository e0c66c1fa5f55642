#pragma once

#include "sync/SocketEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <functional>
#include <optional>

namespace dv {

class LocalStore;
class PageEventRegistry;
struct User;

// Writes what the realtime channel announces into the local store and tells open screens
// through the page-event bus. Each event is decoded, handed to the handler of its kind,
// and, when the handler succeeds, its timestamp becomes the account's sync time. A
// handler that fails (a broken payload, a refused write) stores nothing, publishes
// nothing and leaves the sync time, so the next incremental sync brings the change again.
//
// Everything runs to its end inside one call: a handler's writes are one write
// transaction with no wait inside, so two events never interleave. Main thread only;
// the hub and the bus must outlive the handlers.
class SocketEventHandlers {
public:
    struct Callbacks {
        std::function<void()> kick;       // the server ended the session on this device
        std::function<void()> loginPopup; // the server asks for a new sign-in
        // An event failed: the incremental sync should bring its change (once joined).
        std::function<void()> syncNeeded;
    };

    // Above this an inflated message is dropped unread: some three times the largest real
    // event (a field update over every file of a large agency, about 10 MB of JSON), and a
    // bound on what a runaway or a gzip bomb costs.
    static constexpr qint64 kMaxInflatedBytes = qint64(32) << 20;
    // A list of files in one event longer than this ("seen" codes, field updates) is refused
    // unread: two and a half times the files of the largest agency (100 000), so no real
    // event comes near it. The next sync brings what it meant.
    static constexpr std::size_t kMaxListEntries = 250'000;

    SocketEventHandlers(LocalStore &hub, PageEventRegistry &bus, Callbacks callbacks);

    // The gzipped payload as the socket delivers it: inflated, read as UTF-8 (malformed
    // sequences become U+FFFD) and dispatched. False when it was dropped or not handled.
    bool handlePayload(const QByteArray &gzip, SocketEvent event);

    // One decoded payload: a JSON object with the object "content" and the integer
    // "timestamp". True when a handler took it and the sync time was stored; events
    // without a handler and broken payloads give false. A payload without an integer
    // "timestamp" reaches no handler.
    bool dispatch(const QString &text, SocketEvent event);

    // The handlers, by event; each yields whether the event was handled.
    // "account_notify" and "upload_notify".
    bool onAccountEvent(const boost::json::object &content, const boost::json::object &data);
    // "property_notify", "activity_notify", "media_link_notify".
    bool onFileEvent(const boost::json::object &content, const boost::json::object &data);
    bool onFileNoteEvent(const boost::json::object &content, const boost::json::object &data);
    bool onMediaLinkEvent(const boost::json::object &content, const boost::json::object &data);
    // "dravonel_notify", "shelf_notify", "district_notify", "hashtag_notify",
    // "note_notify", "task_notify", "contact_notify".
    bool onBinderEvent(const boost::json::object &content, const boost::json::object &data);
    bool onShelfEvent(const boost::json::object &content, const boost::json::object &data);
    bool onDistrictEvent(const boost::json::object &content, const boost::json::object &data);
    bool onHashtagEvent(const boost::json::object &content, const boost::json::object &data);
    bool onNoteEvent(const boost::json::object &content, const boost::json::object &data);
    bool onTaskEvent(const boost::json::object &content, const boost::json::object &data);
    bool onContactEvent(const boost::json::object &content, const boost::json::object &data);

private:
    using Handler = bool (SocketEventHandlers::*)(const boost::json::object &content,
                                                  const boost::json::object &data);
    // The handler of an event; null for the events that are only received.
    static Handler handlerOf(SocketEvent event);

    bool acknowledge(const boost::json::object &content, const boost::json::object &data);

    // Whether a "kick", "login" or "setting" of data is meant for the signed-in user.
    // After a failed event: hold the sync time before it and ask for the sync.
    void holdSyncTime(const boost::json::object &message);
    bool concernsSignedInUser(const User &user, const boost::json::object &data) const;
    void publish(const QString &eventName, const QString &type, const QString &id);
    // {type, id} with the id as sent: a text, or null when there is none.
    void publishNullable(const QString &eventName, const QString &type, const std::optional<QString> &id);
    // Runs a handler's store work as one write transaction, so that a record that fails
    // to read leaves the store as it was.
    template <class F>
    void inOneWrite(F &&work);
    // The kick and the sign-in popup wait until the event is done (its sync time stored
    // on the account it belongs to), since a kick signs that account out.
    void runAfterEvent(const std::function<void()> &callback);

    LocalStore &m_hub;
    PageEventRegistry &m_bus;
    Callbacks m_callbacks;
    std::function<void()> m_afterEvent;
};

} // namespace dv
