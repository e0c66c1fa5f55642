#pragma once

#include "sync/SocketEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <boost/json/object.hpp>

#include <QCoro/QCoroTask>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dv {

struct FileChanges;
class LocalStore;
class PageEventRegistry;
struct User;

// Writes what the realtime channel announces into the local store and tells open screens
// through the page-event bus. Each event is decoded, handed to the handler of its kind,
// and, when the handler succeeds, its timestamp becomes the account's sync time. A
// handler that fails (a broken payload, a refused write) stores nothing, publishes
// nothing and leaves the sync time, so the next incremental sync brings the change again.
//
// handlePayload and dispatch run an event to its end inside one call. receive, the road
// of the socket, queues it: the payload is inflated and read on a worker thread. A "seen"
// or a field update (up to a whole agency's files) is then prepared in slices of the
// interface thread's time, its files and their updates found with the event loop running
// between the slices, and written on a worker (PreparedFileWriteWorker) in one transaction
// with its sync time, each file read again there as it then is. The events still apply
// one at a time in the order they came: the next one starts only when the one before it is
// stored, and each is one write transaction with no wait inside (its sync time a second
// one, but for those written on the worker). Main thread only; the hub
// and the bus must outlive the handlers.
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
    // A slice's time: half a frame at 60 Hz, so input and painting keep pace meanwhile.
    static constexpr int kSliceBudgetMs = 8;

    SocketEventHandlers(LocalStore &hub, PageEventRegistry &bus, Callbacks callbacks);
    ~SocketEventHandlers();
    SocketEventHandlers(const SocketEventHandlers &) = delete;
    SocketEventHandlers &operator=(const SocketEventHandlers &) = delete;

    // The gzipped payload as the socket delivers it, queued behind the events before it and
    // applied as handlePayload would. An event whose session ended while it waited is dropped.
    void receive(QByteArray gzip, SocketEvent event);
    // Events are queued or being applied.
    bool isBusy() const { return m_pumping; }
    // A list of files is being prepared; the event loop runs between its slices.
    bool isLookingUp() const { return m_lookingUp; }
    // A "seen" or a field update is being prepared or written on the worker; told on the bus
    // as kStoreWorkChangedEvent.
    bool isStoreWorkUnderWay() const { return m_storeWork; }
    // The longest time a slice of the preparations held the interface thread so far, and
    // the most processor time one took: the two part when other processes took the cores.
    double longestSliceMs() const { return double(m_longestSliceNs) / 1e6; }
    double longestSliceCpuMs() const { return double(m_longestSliceCpuNs) / 1e6; }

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
    // Which events take the prepared road, told apart while reading.
    enum class FileList { none, seen, updates };
    struct Decoded {
        boost::json::value root;                        // in storage of its own
        const boost::json::object *message = nullptr;   // root, an object
        const boost::json::object *content = nullptr;   // its "content"
        // A "seen" whose codes are all integers, or a field update (but of "empty"), with a
        // list within the bound.
        FileList fileList = FileList::none;
        const boost::json::array *list = nullptr;       // its codes or updates
        std::vector<qint64> codes;                      // "seen"
        // The list of a field update as the bus carries it, made with the reading.
        std::optional<QVariant> actionList;
    };
    // How a preparation in slices ended.
    enum class Slices {
        done,
        ended,     // the session ended, or the store closed
        gone,      // the handlers were destroyed
    };
    // A payload read, or the fault to log.
    using Reading = std::variant<std::shared_ptr<Decoded>, std::string>;
    struct Pending {
        QByteArray gzip;
        SocketEvent event;
        quint64 generation;
    };
    // The payload as JSON, or the fault to log; reads nothing of the store, so it may run
    // on any thread.
    static Reading decode(const QString &text);
    static Reading decodePayload(const QByteArray &gzip, SocketEvent event);
    // A JSON value as the bus carries it: objects as maps, arrays as lists, null as an
    // invalid variant.
    static QVariant toVariant(const boost::json::value &value);
    // Runs a decoded event to its end, as dispatch does.
    bool apply(const Decoded &decoded, SocketEvent event);
    // The queue of receive, one event at a time.
    QCoro::Task<> pump();
    // A "seen" or a field update prepared in slices and written on the worker; false when the
    // handlers are gone.
    QCoro::Task<bool> applyPrepared(std::shared_ptr<const Decoded> decoded, quint64 generation);
    QCoro::Task<Slices> prepareInSlices(const Decoded &decoded, FileChanges &into);
    // The fault of an event whose action failed: logged, the sync time held, the cached user
    // read again from what stayed.
    void noteFailure(SocketEvent event, const boost::json::object &message, const std::exception &error);
    // "property_notify" as the file handler publishes it.
    void publishFileNotice(const QString &type, const std::optional<QString> &key,
                           const boost::json::array *action, const std::optional<QString> &id);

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
    void setStoreWork(bool underWay);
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
    std::deque<Pending> m_queue;
    bool m_pumping = false;
    bool m_lookingUp = false;
    bool m_storeWork = false;
    // Cleared when the handlers go, for the queue's coroutine to see after each wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The bus's copy of the list of the field update being applied, made while reading.
    const QVariant *m_actionAhead = nullptr;
    qint64 m_longestSliceNs = 0;
    qint64 m_longestSliceCpuNs = 0;
};

} // namespace dv
