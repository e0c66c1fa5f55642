#include "sync/SocketEventHandlers.h"

#include "common/state/PageEventRegistry.h"
#include "platform/DeviceInfo.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/AgentAccess.h"
#include "store/LocalStore.h"
#include "sync/GzipInflate.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QVariantMap>

#include <boost/json/parse.hpp>

#include <array>
#include <utility>

namespace json = boost::json;

namespace dv {

namespace {

Q_LOGGING_CATEGORY(lcRealtimeEvents, "dv.sync.realtime.events", QtInfoMsg)

// Only the event's name and the kind of fault reach the log: payloads carry the agency's
// customers and files.
void logDropped(SocketEvent event, const char *why)
{
    qCWarning(lcRealtimeEvents).noquote() << broadcastEventName(event) << "dropped:" << why;
}


// The signed-in user's server id, or the empty text.
QString serverIdOf(const User &user) { return user.serverId.value_or(QString()); }

} // namespace

SocketEventHandlers::SocketEventHandlers(LocalStore &hub, PageEventRegistry &bus, Callbacks callbacks)
    : m_hub(hub)
    , m_bus(bus)
    , m_callbacks(std::move(callbacks))
{
}

SocketEventHandlers::Handler SocketEventHandlers::handlerOf(SocketEvent event)
{
    // One row per event that has a handler; an event missing here is only received.
    struct Row {
        SocketEvent event;
        Handler handler;
    };
    static constexpr std::array kHandlers{
        Row{SocketEvent::dravonel, &SocketEventHandlers::onBinderEvent},
        Row{SocketEvent::shelves, &SocketEventHandlers::onShelfEvent},
        Row{SocketEvent::file, &SocketEventHandlers::onFileEvent},
        Row{SocketEvent::district, &SocketEventHandlers::onDistrictEvent},
        Row{SocketEvent::hashtag, &SocketEventHandlers::onHashtagEvent},
        Row{SocketEvent::account, &SocketEventHandlers::onAccountEvent},
        Row{SocketEvent::note, &SocketEventHandlers::onNoteEvent},
        Row{SocketEvent::fileNote, &SocketEventHandlers::onFileNoteEvent},
        Row{SocketEvent::upload, &SocketEventHandlers::onAccountEvent},
        Row{SocketEvent::media, &SocketEventHandlers::onMediaLinkEvent},
        Row{SocketEvent::contact, &SocketEventHandlers::onContactEvent},
        Row{SocketEvent::chat, &SocketEventHandlers::acknowledge},
        Row{SocketEvent::channel, &SocketEventHandlers::acknowledge},
        Row{SocketEvent::task, &SocketEventHandlers::onTaskEvent},
    };
    for (const Row &row : kHandlers) {
        if (row.event == event)
            return row.handler;
    }
    return nullptr;
}

bool SocketEventHandlers::handlePayload(const QByteArray &gzip, SocketEvent event)
{
    QByteArray bytes;
    try {
        bytes = inflateGzip(gzip, kMaxInflatedBytes);
    } catch (const GzipError &error) {
        logDropped(event, error.what());
        return false;
    }
    return dispatch(QString::fromUtf8(bytes), event);
}

bool SocketEventHandlers::dispatch(const QString &text, SocketEvent event)
{
    // During the first download the worker owns the store; the event comes again with the
    // incremental sync once the store is back, since no sync time is written for it.
    if (m_hub.isLentToWorker() || !m_hub.isOpen()) {
        logDropped(event, "the store is closed for the first download");
        return false;
    }
    json::object message;
    json::object content;
    try {
        const QByteArray utf8 = text.toUtf8();
        json::value decoded = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        if (!decoded.is_object()) {
            logDropped(event, "the payload is not a JSON object");
            return false;
        }
        message = std::move(decoded.get_object());
        content = jsonMap(message, "content");
    } catch (const JsonTypeError &) {
        logDropped(event, "the payload has no \"content\" object");
        return false;
    } catch (const std::exception &) {
        logDropped(event, "the payload is not JSON");
        return false;
    }

    const Handler handler = handlerOf(event);
    if (!handler)
        return false;
    // Checked before any handler writes: an event whose time cannot become the sync time
    // would otherwise commit its change and still count as not handled.
    const json::value *stamp = message.if_contains("timestamp");
    const std::optional<qint64> timestamp = stamp ? integerOf(*stamp) : std::nullopt;
    if (!timestamp) {
        logDropped(event, "the payload has no integer \"timestamp\"");
        holdSyncTime(message);
        return false;
    }
    const json::object *dataObject = content.if_contains("data") ? content.at("data").if_object() : nullptr;
    const json::object data = dataObject ? *dataObject : json::object();

    m_afterEvent = nullptr;
    bool handled = false;
    try {
        handled = (this->*handler)(content, data);
        if (handled)
            AccountLocalSource(m_hub).saveLastSyncTime(*timestamp);
        else
            holdSyncTime(message);
    } catch (const std::exception &error) {
        holdSyncTime(message);
        // The kind of fault is safe to log: the readers name keys and types, never values.
        qCWarning(lcRealtimeEvents).noquote()
            << broadcastEventName(event) << "not handled:" << QString::fromUtf8(error.what());
        handled = false;
        // The failed action's writes were rolled back: the cached user is read again from
        // what stayed, unless the store is closed (the first download holds it then).
        try {
            if (m_hub.isOpen())
                m_hub.reloadCurrentUser();
        } catch (const std::exception &) {
        }
    }
    // A kick or popup asked for by a handler that succeeded runs even when the sync time
    // could not be stored: the store change it follows is made.
    if (auto callback = std::exchange(m_afterEvent, nullptr))
        callback();
    return handled;
}

void SocketEventHandlers::holdSyncTime(const json::object &message)
{
    // The change is lost until the incremental sync brings it: no later sync time may
    // be stored before that sync succeeds.
    std::optional<qint64> failedAt;
    if (const json::value *timestamp = message.if_contains("timestamp"))
        failedAt = integerOf(*timestamp);
    bool askForSync = false;
    try {
        if (m_hub.isOpen())
            askForSync = ServiceLocator::get<UserRepository>(m_hub)->holdSyncTime(failedAt);
    } catch (const std::exception &) {
    }
    if (askForSync && m_callbacks.syncNeeded)
        m_callbacks.syncNeeded();
}

bool SocketEventHandlers::acknowledge(const json::object &, const json::object &) { return true; }

bool SocketEventHandlers::concernsSignedInUser(const User &user, const json::object &data) const
{
    const QString userId = jsonString(data, "user_id");
    const auto agentId = jsonStringOrNull(data, "agent_id");
    const QString serverId = serverIdOf(user);
    const auto parent = user.parent.target();
    if (serverId == userId && !parent)
        return true;
    if (agentId && serverId == *agentId)
        return parent && parent->serverId == userId;
    return false;
}

void SocketEventHandlers::publish(const QString &eventName, const QString &type, const QString &id)
{
    m_bus.publish(eventName, QVariantMap{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
}

void SocketEventHandlers::publishNullable(const QString &eventName, const QString &type,
                                          const std::optional<QString> &id)
{
    m_bus.publish(eventName, QVariantMap{{QStringLiteral("type"), type},
                                         {QStringLiteral("id"), id ? QVariant(*id) : QVariant()}});
}

void SocketEventHandlers::runAfterEvent(const std::function<void()> &callback)
{
    if (callback)
        m_afterEvent = callback;
}

bool SocketEventHandlers::onAccountEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    AccountLocalSource account(m_hub);
    UserRepository &users = *ServiceLocator::get<UserRepository>(m_hub);
    const std::optional<User> user = users.currentUser();
    QString id;

    if (type == u"kick" || type == u"login") {
        if (!user)
            return false;
        const qint64 platform = jsonInt(data, "platform");
        if (platform == kPlatformCode && concernsSignedInUser(*user, data))
            runAfterEvent(m_callbacks.kick);
    } else if (type == u"agent_create" || type == u"agent_edit") {
        const QString agentId = jsonString(jsonMap(data, "agent_ref"), "_id");
        // Read before the write, so that a record without it stores nothing.
        const qint64 access = user ? jsonInt(data, "access") : 0;
        account.upsertAgent(data);
        if (user && isSetIn(AgentAccess::lockDevice, access) && !user->parent.hasTarget() && serverIdOf(*user) == agentId)
            runAfterEvent(m_callbacks.kick);
        id = agentId;
    } else if (type == u"agent_replace") {
        const json::object &remove = jsonMap(data, "remove");
        const QString removedAgentId = jsonString(jsonMap(remove, "agent_ref"), "_id");
        id = jsonStringOrNull(remove, "_id").value_or(QString());
        account.replaceAgent(jsonMapOrNull(data, "append"), remove);
        if (user && user->parent.hasTarget() && serverIdOf(*user) == removedAgentId)
            runAfterEvent(m_callbacks.kick);
    } else if (type == u"agent_remove") {
        const json::object &remove = jsonMap(data, "remove");
        const QString removedAgentId = jsonString(remove, "agent_ref");
        id = jsonStringOrNull(remove, "_id").value_or(QString());
        users.removeAgent(removedAgentId);
        if (user && user->parent.hasTarget() && serverIdOf(*user) == removedAgentId)
            runAfterEvent(m_callbacks.kick);
    } else if (type == u"agent_status") {
        const json::object &agent = jsonMap(data, "agent_ref");
        const QString agentId = jsonString(agent, "agent_ref");
        const qint64 status = jsonInt(jsonMap(agent, "status"), "type");
        if (user) {
            users.setAgentStatus(agentId, status);
            if (serverIdOf(*user) == agentId && user->userType == UserType::agent && status == 2)
                runAfterEvent(m_callbacks.kick);
        }
    } else if (type == u"edit") {
        id = jsonString(data, "_id");
        account.updateAccountFromJson(data);
    } else if (type == u"account") {
        id = jsonString(data, "_id");
        const auto image = jsonStringOrNull(data, "profile_image");
        users.inWriteTransaction([&] {
            for (User &person : account.findUsersByServerId(id)) {
                person.image = image;
                users.put(person);
            }
        });
        m_hub.reloadCurrentUser();
    } else if (type == u"setting") {
        if (!user)
            return false;
        if (concernsSignedInUser(*user, data))
            account.applySetting(data);
    } else if (type == u"login_popup") {
        runAfterEvent(m_callbacks.loginPopup);
    }

    publish(QStringLiteral("account_notify"), type, id);
    return true;
}

} // namespace dv
