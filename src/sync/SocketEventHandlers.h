#pragma once

#include "sync/SocketEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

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
// handler that fails (a broken payload, a refused write) changes nothing and leaves the
// sync time, so the next incremental sync brings the change again.
//
// Main thread only. The hub and the bus must outlive every dispatch under way.
class SocketEventHandlers {
public:
    struct Callbacks {
        std::function<void()> kick;        // the server ended the session on this device
        std::function<void()> loginPopup;  // the server asks for a new sign-in
    };

    // Above this a message is dropped unread: far above the largest real event (a field
    // update over every file of a large agency, some 10 MB of JSON).
    static constexpr qint64 kMaxInflatedBytes = qint64(32) << 20;

    SocketEventHandlers(LocalStore &hub, PageEventRegistry &bus, Callbacks callbacks);

    // The gzipped payload as the socket delivers it: inflated, read as UTF-8 (malformed
    // sequences become U+FFFD) and dispatched. True when it was handled and the sync time
    // stored.
    QCoro::Task<bool> handlePayload(QByteArray gzip, SocketEvent event);

    // One decoded payload: a JSON object with the object "content" and the integer
    // "timestamp". Events without a handler end here and so do broken payloads.
    QCoro::Task<bool> dispatch(QString text, SocketEvent event);

    // "account_notify" and "upload_notify".
    QCoro::Task<bool> onAccountEvent(const boost::json::object &content, const boost::json::object &data);

private:
    using Handler = QCoro::Task<bool> (SocketEventHandlers::*)(const boost::json::object &content,
                                                               const boost::json::object &data);
    // The handler of an event; none for the events that are only received.
    static std::optional<Handler> handlerOf(SocketEvent event);

    QCoro::Task<bool> acknowledge(const boost::json::object &content, const boost::json::object &data);
    QCoro::Task<bool> notHandledYet(const boost::json::object &content, const boost::json::object &data);

    bool concernsSignedInUser(const User &user, const boost::json::object &data) const;
    void publish(const QString &eventName, const QString &type, const QString &id);

    LocalStore &m_hub;
    PageEventRegistry &m_bus;
    Callbacks m_callbacks;
};

} // namespace dv
