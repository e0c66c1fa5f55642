#include "sync/SocketEventHandlers.h"

#include "common/state/PageEventRegistry.h"
#include "common/state/WorkerFuture.h"
#include "platform/DeviceInfo.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/FileRepository.h"
#include "repositories/PreparedFileWriteWorker.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/AgentAccess.h"
#include "store/LocalStore.h"
#include "sync/GzipInflate.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTimer>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <span>
#include <utility>

namespace json = boost::json;

namespace dv {

namespace {

Q_LOGGING_CATEGORY(lcRealtimeEvents, "dv.sync.realtime.events", QtInfoMsg)

// The processor time of this thread, which the slices report beside their wall time.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

SocketEventHandlers::~SocketEventHandlers()
{
    *m_alive = false;
    // The write may still land, but nothing here will say so: the pages must not wait on it.
    setStoreWork(false);
}

void SocketEventHandlers::setStoreWork(bool underWay)
{
    if (m_storeWork == underWay)
        return;
    m_storeWork = underWay;
    m_bus.publish(QString::fromUtf16(kStoreWorkChangedEvent), underWay);
}

SocketEventHandlers::Reading SocketEventHandlers::decode(const QString &text)
{
    try {
        const QByteArray utf8 = text.toUtf8();
        auto decoded = std::make_shared<Decoded>();
        // Storage of the payload's own, released whole: a large event is freed at once.
        decoded->root = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                                    json::make_shared_resource<json::monotonic_resource>());
        decoded->message = decoded->root.if_object();
        if (!decoded->message)
            return std::string("the payload is not a JSON object");
        decoded->content = &jsonMap(*decoded->message, "content");
        return decoded;
    } catch (const JsonTypeError &) {
        return std::string("the payload has no \"content\" object");
    } catch (const std::exception &) {
        return std::string("the payload is not JSON");
    }
}

SocketEventHandlers::Reading SocketEventHandlers::decodePayload(const QByteArray &gzip, SocketEvent event)
{
    Reading reading;
    try {
        reading = decode(QString::fromUtf8(inflateGzip(gzip, kMaxInflatedBytes)));
    } catch (const GzipError &error) {
        return std::string(error.what());
    }
    auto *decoded = std::get_if<std::shared_ptr<Decoded>>(&reading);
    if (!decoded || event != SocketEvent::file)
        return reading;
    // A list that is not plainly well formed takes the road of dispatch, which names its fault.
    Decoded &read = **decoded;
    const json::value *type = read.content->if_contains("type");
    const json::value *dataValue = read.content->if_contains("data");
    const json::object *data = dataValue ? dataValue->if_object() : nullptr;
    if (!type || !type->is_string() || !data)
        return reading;
    const bool seen = type->get_string() == "seen";
    if (!seen && type->get_string() != "action")
        return reading;
    const json::value *listValue = data->if_contains(seen ? "code" : "action");
    const json::array *list = listValue ? listValue->if_array() : nullptr;
    if (!list || list->size() > kMaxListEntries)
        return reading;
    if (seen) {
        read.codes.reserve(list->size());
        for (const json::value &code : *list) {
            const auto number = integerOf(code);
            if (!number) {
                read.codes.clear();
                return reading;
            }
            read.codes.push_back(*number);
        }
        read.fileList = FileList::seen;
    } else {
        const json::value *key = data->if_contains("key");
        if (!key || !key->is_string() || key->get_string() == "empty")
            return reading;
        // The screens' copy of a long field update takes as long to make as the update.
        read.actionList = toVariant(*listValue);
        read.fileList = FileList::updates;
    }
    read.list = list;
    return reading;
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
    const Reading reading = decode(text);
    if (const std::string *fault = std::get_if<std::string>(&reading)) {
        logDropped(event, fault->c_str());
        return false;
    }
    return apply(*std::get<std::shared_ptr<Decoded>>(reading), event);
}

void SocketEventHandlers::receive(QByteArray gzip, SocketEvent event)
{
    m_queue.push_back(Pending{std::move(gzip), event, m_hub.sessionGeneration()});
    if (m_pumping)
        return;
    m_pumping = true;
    QCoro::Task<> pumping = pump(); // runs on; nobody waits for it
}

QCoro::Task<> SocketEventHandlers::pump()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_queue.empty()) {
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        // Inflating and reading 32 MB takes the time of many frames: a worker does it.
        auto decoded = co_await workerResult(QtConcurrent::run(&SocketEventHandlers::decodePayload, next.gzip, next.event));
        if (!*alive)
            co_return;
        if (next.generation != m_hub.sessionGeneration()) {
            logDropped(next.event, "its session ended while it waited");
            continue;
        }
        if (m_hub.isLentToWorker() || !m_hub.isOpen()) {
            logDropped(next.event, "the store is closed for the first download");
            continue;
        }
        if (!decoded) {
            logDropped(next.event, "the payload could not be read");
            continue;
        }
        if (const std::string *fault = std::get_if<std::string>(&*decoded)) {
            logDropped(next.event, fault->c_str());
            continue;
        }
        std::shared_ptr<const Decoded> event = std::get<std::shared_ptr<Decoded>>(std::move(*decoded));
        decoded.reset();
        if (event->fileList != FileList::none) {
            if (!co_await applyPrepared(event, next.generation))
                co_return;
        } else {
            apply(*event, next.event);
        }
        // A long event's JSON takes frames to free.
        releaseOnWorker(std::move(event));
    }
    m_pumping = false;
}

QCoro::Task<bool> SocketEventHandlers::applyPrepared(std::shared_ptr<const Decoded> decoded, quint64 generation)
{
    const std::shared_ptr<bool> alive = m_alive;
    const json::object &message = *decoded->message;
    const json::value *stamp = message.if_contains("timestamp");
    const std::optional<qint64> timestamp = stamp ? integerOf(*stamp) : std::nullopt;
    if (!timestamp) {
        logDropped(SocketEvent::file, "the payload has no integer \"timestamp\"");
        holdSyncTime(message);
        co_return true;
    }
    const auto sessionEnded = [&] {
        return generation != m_hub.sessionGeneration() || m_hub.isLentToWorker() || !m_hub.isOpen();
    };
    // From the first slice until the notice, however the event ends; the handlers gone say
    // it themselves.
    setStoreWork(true);
    struct WorkEnds {
        SocketEventHandlers &handlers;
        const std::shared_ptr<bool> &alive;
        ~WorkEnds()
        {
            if (*alive)
                handlers.setStoreWork(false);
        }
    } workEnds{*this, alive};
    // Read as the file handler reads them, before anything is written.
    QString type;
    std::optional<QString> key;
    const json::array *action = nullptr;
    FileChanges changes;
    PreparedFileWriteWorker::Outcome outcome = PreparedFileWriteWorker::Outcome::written;
    try {
        const json::object &data = decoded->content->at("data").get_object();
        type = jsonString(*decoded->content, "type");
        key = jsonStringOrNull(data, "key");
        action = jsonListOrNull(data, "action");
        if (decoded->fileList == FileList::updates) {
            changes.key = jsonString(data, "key");
            // The worker reads the updates: it holds the event until it is done.
            changes.updates = std::shared_ptr<const json::array>(decoded, decoded->list);
        }
        const Slices slices = co_await prepareInSlices(*decoded, changes);
        if (slices == Slices::gone)
            co_return false;
        if (slices == Slices::ended || sessionEnded()) {
            logDropped(SocketEvent::file, "its session ended while it was read");
            co_return true;
        }
        std::optional<PreparedFileWrite::SyncTime> syncTime;
        if (const auto account = ServiceLocator::get<UserRepository>(m_hub)->accountWithSyncTime(*timestamp))
            syncTime = PreparedFileWrite::SyncTime{account->id, account->updatedDate};
        outcome = co_await PreparedFileWriteWorker::run(PreparedFileWrite(m_hub.store(), std::move(changes), syncTime));
    } catch (const std::exception &error) {
        // What dispatch would meet: the event is not handled, and nothing was written.
        if (*alive)
            noteFailure(SocketEvent::file, message, error);
        co_return *alive;
    }
    if (!*alive)
        co_return false;
    using Outcome = PreparedFileWriteWorker::Outcome;
    if (outcome == Outcome::closed || outcome == Outcome::stopped) {
        logDropped(SocketEvent::file, "the store closed before it was written");
    } else if (outcome == Outcome::failed) {
        holdSyncTime(message);
    } else if (sessionEnded()) {
        // Written, with the sync time, for the account it came for; the screens now show
        // another one.
        logDropped(SocketEvent::file, "its session ended while it was written");
    } else {
        // The account's row took the sync time behind the hub's back.
        m_hub.reloadCurrentUser();
        m_actionAhead = decoded->actionList ? &*decoded->actionList : nullptr;
        publishFileNotice(type, key, action, std::nullopt);
        m_actionAhead = nullptr;
    }
    co_return true;
}

QCoro::Task<SocketEventHandlers::Slices> SocketEventHandlers::prepareInSlices(const Decoded &decoded, FileChanges &into)
{
    const bool seen = decoded.fileList == FileList::seen;
    const std::size_t total = seen ? decoded.codes.size() : decoded.list->size();
    const std::shared_ptr<bool> alive = m_alive;
    const SessionStamp session(m_hub);
    FileRepository &files = *ServiceLocator::get<FileRepository>(m_hub);
    // Entries prepared between two looks at the clock.
    constexpr std::size_t kStep = 16;
    // A slice aims at three quarters of its budget: the rest is for its read's end and for
    // the other processes of a busy machine, which take the core in the middle of a slice.
    constexpr qint64 kAimNs = qint64(kSliceBudgetMs) * 1000000 * 3 / 4;
    m_lookingUp = true;
    struct Done {
        bool &flag;
        const std::shared_ptr<bool> &alive;
        ~Done()
        {
            if (*alive)
                flag = false;
        }
    } done{m_lookingUp, alive};
    std::size_t next = 0;
    while (next < total) {
        QElapsedTimer slice;
        slice.start();
        const qint64 cpuBefore = threadCpuNs();
        // The slice's longest step: it ends while two more would still fit its aim, leaving
        // room for a step longer than the ones before. A step that the system made long
        // (another process ran) counts for its own slice only.
        qint64 longestStepNs = 0;
        m_hub.store().read([&] {
            for (bool first = true; next < total; first = false) {
                const qint64 before = slice.nsecsElapsed();
                if (!first && before + 2 * longestStepNs > kAimNs)
                    break;
                const std::size_t end = std::min(total, next + kStep);
                if (seen)
                    files.findFilesToMarkSeen(std::span<const qint64>(decoded.codes).subspan(next, end - next), into);
                else
                    files.prepareFieldUpdates(next, end, into);
                next = end;
                longestStepNs = std::max(longestStepNs, slice.nsecsElapsed() - before);
            }
        });
        m_longestSliceNs = std::max(m_longestSliceNs, slice.nsecsElapsed());
        m_longestSliceCpuNs = std::max(m_longestSliceCpuNs, threadCpuNs() - cpuBefore);
        if (next == total)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!*alive)
            co_return Slices::gone;
        if (!session.isCurrent() || m_hub.isLentToWorker() || !m_hub.isOpen())
            co_return Slices::ended;
    }
    co_return Slices::done;
}

bool SocketEventHandlers::apply(const Decoded &decoded, SocketEvent event)
{
    const json::object &message = *decoded.message;
    const json::object &content = *decoded.content;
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
    static const json::object noData;
    const json::object &data = dataObject ? *dataObject : noData;

    m_afterEvent = nullptr;
    bool handled = false;
    try {
        handled = (this->*handler)(content, data);
        if (handled)
            AccountLocalSource(m_hub).saveLastSyncTime(*timestamp);
        else
            holdSyncTime(message);
    } catch (const std::exception &error) {
        noteFailure(event, message, error);
        handled = false;
    }
    // A kick or popup asked for by a handler that succeeded runs even when the sync time
    // could not be stored: the store change it follows is made.
    if (auto callback = std::exchange(m_afterEvent, nullptr))
        callback();
    return handled;
}

void SocketEventHandlers::noteFailure(SocketEvent event, const json::object &message, const std::exception &error)
{
    holdSyncTime(message);
    // The kind of fault is safe to log: the readers name keys and types, never values.
    qCWarning(lcRealtimeEvents).noquote()
        << broadcastEventName(event) << "not handled:" << QString::fromUtf8(error.what());
    // The failed action's writes were rolled back: the cached user is read again from what
    // stayed, unless the store is closed (the first download holds it then).
    try {
        if (m_hub.isOpen())
            m_hub.reloadCurrentUser();
    } catch (const std::exception &) {
    }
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
