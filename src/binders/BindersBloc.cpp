/*
 * Holds the state of one shelf's binders screen and changes it in answer to events. The
 * constructor registers a handler per event and queues the first load, which reads the shelf from
 * the local store and then subscribes to the page events that ask for reloads. Handlers never edit
 * the state in place: they change a copy and publish it. Those that wait for the server look the
 * binder up again by id afterwards, because the list may have changed meanwhile and the bloc
 * itself may be closed or gone. Pseudo entries stay behind the real binders in the list, and both
 * moving and inserting depend on that order.
 */
#include "binders/BindersBloc.h"

#include "binders/ShelfSignColor.h"
#include "common/messages/AppToast.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/state/PageEventRegistry.h"
#include "repositories/AccessRights.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// The error display is handed in as a function, so the handlers report failures through whatever
// the creator of the bloc supplies; this set shows a toast.
BindersActions BindersActions::ofShell()
{
    BindersActions actions;
    actions.showError = [](const QString &text) { showToast(text, true); };
    return actions;
}

// Finds a real binder by its local id, or gives -1. Callers must test for a negative result before
// they cast it to an unsigned index.
qint64 BindersState::indexOfBinder(qint64 binderId) const
{
    // Refused up front, so an unset id of 0 cannot match a binder that has no id yet.
    if (binderId <= 0)
        return -1;
    for (std::size_t i = 0; i < binders.size(); ++i) {
        if (!binders[i].isPseudoEntry() && binders[i].binder().id == binderId)
            return qint64(i);
    }
    return -1;
}

// onMove subtracts this from the list's size to get the number of real binders, which is right
// only while the pseudo entries come last.
qint64 BindersState::pseudoEntryCount() const
{
    return qint64(std::count_if(binders.begin(), binders.end(),
                                [](const BinderViewModel &binder) { return binder.isPseudoEntry(); }));
}

// Puts the word for a wardrobe before the name unless the name already starts with it.
QString BindersBloc::titleOf(const QString &wardrobeName)
{
    const QString word = u"کمد"_s;
    // The space in the test matters: a longer word that merely begins with the same letters still
    // gets the prefix.
    if (wardrobeName == word || wardrobeName.startsWith(word + u' '))
        return wardrobeName;
    return word + u' ' + wardrobeName;
}

BindersBloc::BindersBloc(SessionManager &session, qint64 shelfId, UiRefreshNotifier *refresh, BindersActions actions,
                         QObject *parent)
    : Bloc(BindersState{.shelfId = shelfId}, kOwnerKeyPrefix.toString(), parent)
    , m_session(session)
    , m_actions(std::move(actions))
    , m_binders(session.apiSession(), session.store())
{
    // All handlers are registered before the first event is added at the end, so that event finds
    // its handler.
    on(&BindersBloc::onLoad);
    on(&BindersBloc::onReload);
    on(&BindersBloc::onCreated);
    on(&BindersBloc::onStartColor);
    on(&BindersBloc::onColorChosen);
    on(&BindersBloc::onFinishMode);
    on(&BindersBloc::onStartReorder);
    on(&BindersBloc::onMove);
    on(&BindersBloc::onRename);
    on(&BindersBloc::onDelete);
    on(&BindersBloc::onRemoveFromShelf);
    on(&BindersBloc::onAccessChanged);
    on(&BindersBloc::onRefreshCounts);
    on(&BindersBloc::onListSize);
    // Without a notifier no connection is made, and the later disconnect has nothing to do.
    if (refresh)
        m_refresh = refresh->listen(this, [this] { add(ReloadBinders{}); });
    add(LoadBinders{});
}

// Repeats the disconnect for a bloc that is destroyed without close(); doing it twice does no
// harm.
BindersBloc::~BindersBloc() { disconnect(m_refresh); }

QCoro::Task<> BindersBloc::close()
{
    // Cut before the wait, so that a refresh cannot add another event while the base class is
    // closing.
    disconnect(m_refresh);
    co_await BlocBase::close();
}

void BindersBloc::handlerFailed(const std::exception_ptr &error)
{
    // A store that fails under a handler leaves the list as it was, with the usual message.
    BlocBase::handlerFailed(error);
    if (m_actions.showError)
        m_actions.showError(kErrorText.toString());
}

// Copies the state, lets the change edit the copy and publishes it whole. The change runs before
// this returns, so callers may capture their locals by reference. A reference taken from state()
// earlier should not be used after the call.
void BindersBloc::publishWith(const std::function<void(BindersState &)> &change)
{
    BindersState next = state();
    change(next);
    publish(std::move(next));
}

// Rebuilds the whole list from the local store without waiting for the server. It serves both the
// first load and each reload; only the first one reads the list size from the settings.
void BindersBloc::load(bool first)
{
    LocalStore &hub = m_session.store();
    // A shelf that is not found gives an empty list, but the pseudo entries the viewer has a right
    // to are still added.
    const auto shelf = ShelfService(m_session.apiSession(), hub).shelfById(state().shelfId);
    std::vector<BinderViewModel> binders = shelf ? m_binders.visibleBindersOfShelf(shelf->id)
                                                 : std::vector<BinderViewModel>();
    AccessRights rights = AccessRights::ofCurrentUser(hub);
    // Appended after the real binders, the phone book before the add slot, which keeps the order
    // that onMove and onCreated count on.
    if (rights.canOpenPhoneBook())
        binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor));
    if (rights.isManager())
        binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor));
    // Read now, because the rights are moved into the new state below.
    const bool agents = rights.hasAgents();
    std::optional<qint64> listSize;
    if (first) {
        const auto settings = SettingsRepository(m_session).settings();
        const auto type = settings ? settings->dravonelListType : std::nullopt;
        // Missing settings, a missing type and the unknown type all become 0. On a reload listSize
        // stays empty, so the size in the state is kept.
        listSize = type && *type != DravonelListType::unknown ? qint64(*type) : 0;
    }
    publishWith([&](BindersState &next) {
        // A reload therefore also ends a colour or reorder mode that was under way.
        next.status = DravonelStatus::normal;
        next.accessRights = std::move(rights);
        next.canGrantAccess = agents;
        next.title = titleOf(shelf ? shelf->title.value_or(QString()) : QString());
        next.shelfColor = shelfSignColor(shelf ? shelf->bannerColor.value_or(0) : 0);
        next.shelfServerId = shelf ? shelf->serverId.value_or(QString()) : QString();
        next.shelfId = shelf ? shelf->id : 0;
        next.shelfType = shelf ? shelf->type.value_or(0) : 0;
        next.binders = std::move(binders);
        if (listSize)
            next.listSize = *listSize;
    });
}

// Called once, from the first load. Calling it on reloads too would subscribe again, and one
// notice would then start several reloads.
void BindersBloc::subscribe()
{
    PageEventRegistry &bus = m_session.pageEvents();
    // A payload that is no map, or that lacks the key, gives an empty string. The handlers capture
    // this helper by value because they outlive the function.
    const auto field = [](const QVariant &payload, const char16_t *key) {
        return payload.toMap().value(QString::fromUtf16(key)).toString();
    };
    subscribePageEvent(bus, u"dravonel_notify"_s, [this](const QVariant &) { add(ReloadBinders{}); });
    subscribePageEvent(bus, u"shelf_notify"_s, [this, field](const QVariant &payload) {
        // Compares server ids, not the local shelfId, so notices about other shelves are passed
        // over.
        if (field(payload, u"id") == state().shelfServerId)
            add(ReloadBinders{});
    });
    subscribePageEvent(bus, u"property_notify"_s, [this, field](const QVariant &payload) {
        static const QStringList kActionKeys{u"archive"_s, u"delete"_s,     u"die"_s,
                                             u"trade_ref"_s, u"bin"_s,      u"status.delete"_s};
        static const QStringList kWholeFileTypes{u"create"_s, u"edit"_s, u"copy"_s, u"send"_s};
        const QString type = field(payload, u"type");
        // An action counts only with one of the listed keys, while the whole-file types count
        // whatever their key: "action" with "archive" reloads, "edit" reloads, "action" with
        // another key does nothing.
        if ((type == u"action"_s && kActionKeys.contains(field(payload, u"key"))) || kWholeFileTypes.contains(type))
            add(ReloadBinders{});
    });
}

QCoro::Task<> BindersBloc::onLoad(LoadBinders)
{
    load(true);
    subscribe();
    co_return;
}

QCoro::Task<> BindersBloc::onReload(ReloadBinders)
{
    load(false);
    co_return;
}

QCoro::Task<> BindersBloc::onCreated(BinderCreated event)
{
    Dravonel binder = event.binder.binder();
    // The files are counted before the binder is published, so it appears with its count.
    m_binders.countFiles(binder);
    publishWith([&](BindersState &next) {
        // Before the pseudo entries, which always come last.
        const auto at = std::find_if(next.binders.begin(), next.binders.end(),
                                     [](const BinderViewModel &entry) { return entry.isPseudoEntry(); });
        // With A, B, phone book and add slot in the list, a new C gives A, B, C, phone book, add
        // slot. Without pseudo entries the search gives the end and C is appended.
        next.binders.insert(at, BinderViewModel(std::move(binder)));
        next.status = DravonelStatus::normal;
    });
    co_return;
}

QCoro::Task<> BindersBloc::onStartColor(StartBinderColorChange event)
{
    const qint64 index = state().indexOfBinder(event.binderId);
    if (index < 0)
        co_return;
    publishWith([&](BindersState &next) {
        next.selectedIndex = index;
        // The id is kept beside the index because the index can go stale: onColorChosen finds the
        // binder by this id when the colour arrives.
        next.selectedBinderId = event.binderId;
        next.status = DravonelStatus::color;
    });
}

// The common path for a new colour and a new name. Both are sent together, so each caller passes
// the binder's present value for the one it does not change. Gives true only when the new binder
// has been published.
QCoro::Task<bool> BindersBloc::updateBinder(qint64 binderId, qint64 color, QString name)
{
    const qint64 index = state().indexOfBinder(binderId);
    if (index < 0)
        co_return false;
    const QString serverId = state().binders[std::size_t(index)].binder().serverId.value_or(QString());
    // The bloc may be destroyed during the wait. The pointer has to be tested first, since
    // isClosed() would already touch the object.
    QPointer self(this);
    auto updated = co_await m_binders.updateNameAndColor(color, name, serverId);
    if (!self || isClosed() || !updated)
        co_return false;
    // The list may have changed while the server answered: find the binder again.
    const qint64 now = state().indexOfBinder(binderId);
    if (now < 0)
        co_return false;
    Dravonel fresh = updated->binder();
    const Dravonel &old = state().binders[std::size_t(now)].binder();
    // The counts are taken over from the entry now in the list, so the answer's own values do not
    // replace them. They are read before publishing, while the reference into the state still
    // holds.
    fresh.count = old.count;
    fresh.unseenCount = old.unseenCount;
    publishWith([&](BindersState &next) {
        next.binders[std::size_t(now)] = BinderViewModel(std::move(fresh));
        next.status = DravonelStatus::normal;
    });
    co_return true;
}

QCoro::Task<> BindersBloc::onColorChosen(BinderColorChosen event)
{
    const qint64 index = state().indexOfBinder(state().selectedBinderId);
    if (index < 0)
        co_return;
    // The current name goes along with the new colour; a binder without one sends an empty string.
    const QString name = state().binders[std::size_t(index)].binder().name.value_or(QString());
    co_await updateBinder(state().selectedBinderId, event.color, name);
}

QCoro::Task<> BindersBloc::onRename(RenameBinder event)
{
    const qint64 index = state().indexOfBinder(event.binderId);
    if (index < 0)
        co_return;
    // The mirror of onColorChosen: the current colour goes along with the new name.
    const qint64 color = state().binders[std::size_t(index)].binder().color;
    co_await updateBinder(event.binderId, color, event.name);
}

QCoro::Task<> BindersBloc::onFinishMode(FinishBinderMode)
{
    // Only the mode ends here. There is nothing to save, as onMove stores each move when it
    // happens.
    publishWith([](BindersState &next) { next.status = DravonelStatus::normal; });
    co_return;
}

QCoro::Task<> BindersBloc::onStartReorder(StartBinderReorder)
{
    publishWith([](BindersState &next) { next.status = DravonelStatus::reorder; });
    co_return;
}

// Moves one real binder to the final position event.to, in the store first and then in the state.
// The status is left alone, so reorder mode goes on for the next move.
QCoro::Task<> BindersBloc::onMove(MoveBinder event)
{
    const qint64 real = qint64(state().binders.size()) - state().pseudoEntryCount();
    // Both ends must be real binders: the pseudo entries are no places on the wardrobe.
    if (event.to < 0 || event.to >= real || event.from < 0 || event.from >= real)
        co_return;
    const qint64 binderId = state().binders[std::size_t(event.from)].binder().id;
    // A refused move leaves the list untouched, so the screen does not show an order the store
    // does not have.
    if (!m_binders.moveBinder(state().shelfId, binderId, int(event.to)))
        co_return;
    publishWith([&](BindersState &next) {
        BinderViewModel moved = next.binders[std::size_t(event.from)];
        // Erasing before inserting makes event.to the position in the finished list: moving 0 to 2
        // in A, B, C leaves B, C and then gives B, C, A; moving 2 to 0 gives C, A, B.
        next.binders.erase(next.binders.begin() + event.from);
        next.binders.insert(next.binders.begin() + event.to, std::move(moved));
    });
}

// Shared by deleting and by taking off the shelf, after the server has agreed. If a reload has
// already removed the entry, only the status goes back to normal.
void BindersBloc::dropEntry(qint64 binderId)
{
    // Found again by its id: the list may have changed while the server answered.
    publishWith([&](BindersState &next) {
        const qint64 now = next.indexOfBinder(binderId);
        if (now >= 0)
            next.binders.erase(next.binders.begin() + now);
        next.status = DravonelStatus::normal;
    });
}

QCoro::Task<> BindersBloc::onDelete(DeleteBinder event)
{
    const qint64 index = state().indexOfBinder(event.binderId);
    if (index < 0)
        co_return;
    // The server knows the binder by this id. It is copied out before the wait because the state
    // may be replaced meanwhile.
    const QString serverId = state().binders[std::size_t(index)].binder().serverId.value_or(QString());
    QPointer self(this);
    const bool deleted = co_await m_binders.deleteBinder(serverId);
    // Tested before the result is used, so a bloc that is gone or closed shows no error and
    // publishes nothing.
    if (!self || isClosed())
        co_return;
    if (!deleted) {
        m_actions.showError(kErrorText.toString());
        co_return;
    }
    dropEntry(event.binderId);
}

QCoro::Task<> BindersBloc::onRemoveFromShelf(BinderRemovedFromShelf event)
{
    const qint64 index = state().indexOfBinder(event.binderId);
    if (index < 0)
        co_return;
    const QString serverId = state().binders[std::size_t(index)].binder().serverId.value_or(QString());
    QPointer self(this);
    // Needs both server ids, the binder's and the shelf's. The entry stays in the list until the
    // answer is positive.
    const bool removed = co_await m_binders.removeFromShelf(serverId, state().shelfServerId);
    if (!self || isClosed() || !removed)
        co_return;
    dropEntry(event.binderId);
}

QCoro::Task<> BindersBloc::onAccessChanged(BinderAccessChanged event)
{
    // A binder no longer on the shelf is dropped before anything is sent.
    if (state().indexOfBinder(event.binderId) < 0)
        co_return;
    QPointer self(this);
    const bool changed = co_await m_binders.changeAccess(event.added, event.serverId, event.removed);
    if (!self || isClosed())
        co_return;
    if (!changed) {
        m_actions.showError(kErrorText.toString());
        co_return;
    }
    publishWith([&](BindersState &next) {
        const qint64 now = next.indexOfBinder(event.binderId);
        if (now >= 0) {
            Dravonel binder = next.binders[std::size_t(now)].binder();
            QStringList access = binder.access.value_or(QStringList());
            // Removal comes before adding, so an id in both lists ends up with access. From 1, 2,
            // 3 with 2 removed and 4 added the list becomes 1, 3, 4. A binder without a list
            // starts from an empty one.
            access.removeIf([&](const QString &id) { return event.removed.contains(id); });
            access.append(event.added);
            binder.access = std::move(access);
            next.binders[std::size_t(now)] = BinderViewModel(std::move(binder));
        }
        next.status = DravonelStatus::normal;
    });
}

QCoro::Task<> BindersBloc::onRefreshCounts(RefreshBinderCounts event)
{
    // This index can be used to the end, unlike in updateBinder, because the handler never waits
    // between looking it up and publishing.
    const qint64 index = state().indexOfBinder(event.binderId);
    if (index < 0)
        co_return;
    // Reads the binder afresh by its server id and counts its files again; if it is not found, the
    // old entry stays as it is.
    auto fresh = m_binders.findBinderByServerId(state().binders[std::size_t(index)].binder().serverId.value_or(QString()));
    if (!fresh)
        co_return;
    Dravonel binder = fresh->binder();
    m_binders.countFiles(binder);
    publishWith([&](BindersState &next) {
        next.binders[std::size_t(index)] = BinderViewModel(std::move(binder));
        next.status = DravonelStatus::normal;
    });
}

QCoro::Task<> BindersBloc::onListSize(ChangeBinderListSize event)
{
    SettingsRepository repository(m_session);
    // Edits a copy, so the settings object the repository handed out is not changed before it is
    // saved.
    auto settings = std::make_shared<Settings>(*repository.settings());
    // Sizes 0, 1 and 2 have a type of their own and all others are stored as unknown, which a
    // first load reads as 0. load() casts the stored type straight back to a number, so the enum's
    // values must agree with these sizes.
    settings->dravonelListType = event.size == 0 ? DravonelListType::normal
                               : event.size == 1 ? DravonelListType::large
                               : event.size == 2 ? DravonelListType::xLarge
                                                 : DravonelListType::unknown;
    repository.saveSettings(settings);
    publishWith([&](BindersState &next) {
        next.listSize = event.size;
        next.status = DravonelStatus::normal;
    });
    co_return;
}

} // namespace dv
