/*
 * Holds the state of the home page and changes it in answer to events. LoadMainPage, added by the
 * constructor, reads store and server and walks the status through open and door; MainPageShown
 * then subscribes to page events, picks the lock or loadingData status and runs the pending launch
 * action and the first-use check. Later events reload the wall or its counters, or edit single
 * entries. Handlers work on a copy of the state through publishWith(). Since they are coroutines,
 * those that go on using the bloc after a wait first check that it still exists and is not closed.
 */
#include "home/MainPageBloc.h"

#include "common/clock/KitSleep.h"
#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/state/PageEventRegistry.h"
#include "home/HomeCounts.h"
#include "home/WallpaperService.h"
#include "home/WardrobePageArgs.h"
#include "repositories/FileRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/TaskRepository.h"
#include "services/announcements/AnnouncementService.h"
#include "services/channel/ChannelRepository.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/LaunchActions.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "store/entities/City.h"
#include "store/entities/User.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <chrono>
#include <exception>

namespace dv {

// The context is looked up at each call rather than captured, so the actions stay usable when the
// window's navigation changes. Pushing a page or running a launch action without a context does
// nothing.
MainPageActions MainPageActions::ofShell()
{
    MainPageActions actions;
    actions.hasContext = [] { return navigationContext() != nullptr; };
    actions.pushPage = [](QString route, RouteArguments arguments) -> QCoro::Task<> {
        if (QWidget *context = navigationContext())
            co_await pushRoute(context, std::move(route), std::move(arguments));
    };
    actions.runLaunchAction = [](const AccessRights &rights, const QString &action) {
        if (QWidget *context = navigationContext())
            dv::runLaunchAction(context, rights, action);
    };
    actions.showError = [](const QString &text) { showToast(text, true); };
    actions.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return actions;
}

namespace {

// What the load and the reload read from the store and the server, before it is shown.
struct WallData {
    std::vector<ShelfViewModel> wardrobes;
    qint64 wallpaperCount = 0;
    std::vector<Wallpapers> wallpapers;
    // 0 stands for no active wallpaper; readWall() puts it in when the service has none.
    qint64 activeWallpaperId = 0;
    qint64 wallpaperColor = 1;
    std::optional<AccessRights> rights;
};

// Has no suspension point, so other handlers cannot run between its reads and the fields fit
// together.
WallData readWall(ShelfService &shelves, SessionManager &session)
{
    WallData data;
    data.wardrobes = shelves.loadShelvesWithBinders();
    WallpaperService wallpapers(session.store());
    data.wallpaperCount = wallpapers.count();
    data.wallpapers = wallpapers.all();
    data.activeWallpaperId = wallpapers.activeWallpaperId().value_or(0);
    data.wallpaperColor = SettingsRepository(session).settings()->wallpaperColor;
    data.rights = AccessRights::ofCurrentUser(session.store());
    return data;
}

// Moves the wall, wallpapers and rights out of data, so it is called once per read and after the
// announcements have been put in front. Status and counters are left to the caller.
void putWall(MainPageState &next, WallData &data)
{
    next.accessRights = std::move(data.rights);
    next.wallpaperCount = data.wallpaperCount;
    next.wallpapers = std::move(data.wallpapers);
    next.wallpaperId = data.activeWallpaperId;
    next.wallpaperColor = data.wallpaperColor;
    next.wallEntries = std::move(data.wardrobes);
}

// Each announcement that has an address goes in front of the wall, so the last one
// received stands first.
void putAnnouncementsInFront(std::vector<ShelfViewModel> &wall, const std::optional<std::vector<Announcement>> &list)
{
    // No list at all leaves the wardrobes as they are.
    if (!list)
        return;
    // With A, B and C all shown before wardrobes W1 and W2, the wall becomes C, B, A, W1, W2.
    for (const Announcement &announcement : *list) {
        if (announcement.isShown())
            wall.insert(wall.begin(), ShelfViewModel::ofAnnouncement(announcement));
    }
}

} // namespace

MainPageBloc::MainPageBloc(SessionManager &session, bool openDoor, UiRefreshNotifier *refresh,
                           MainPageActions actions, QObject *parent)
    : Bloc(MainPageState{.openDoor = openDoor}, kOwnerKeyPrefix.toString(), parent)
    , m_session(session)
    , m_actions(std::move(actions))
    , m_shelves(std::make_unique<ShelfService>(session.apiSession(), session.store()))
    , m_announcements(std::make_unique<AnnouncementService>(session))
{
    on(&MainPageBloc::onLoad);
    on(&MainPageBloc::onShown);
    on(&MainPageBloc::onReload);
    on(&MainPageBloc::onCounters);
    on(&MainPageBloc::onResetStatus);
    on(&MainPageBloc::onOpenAccess);
    on(&MainPageBloc::onAccessChanged);
    on(&MainPageBloc::onAddEntry);
    on(&MainPageBloc::onRemoveEntry);
    on(&MainPageBloc::onReplaceEntry);
    on(&MainPageBloc::onReloadItem);
    on(&MainPageBloc::onReloadWallOrder);
    on(&MainPageBloc::onSelectWallpaper);
    on(&MainPageBloc::onSelectWallpaperColor);
    // Without a notifier the page still reloads on page events, but not on UI refreshes.
    if (refresh)
        m_refresh = refresh->listen(this, [this] { add(ReloadMainPage{}); });
    // Comes last, when the handlers are registered and the services it needs exist.
    add(LoadMainPage{});
}

// Covers a bloc destroyed without close(); disconnecting a connection that is already gone, or was
// never made, has no effect.
MainPageBloc::~MainPageBloc() { disconnect(m_refresh); }

QCoro::Task<> MainPageBloc::close()
{
    // Cut before the wait, so a refresh arriving while the base class closes adds no further
    // reload.
    disconnect(m_refresh);
    co_await BlocBase::close();
}

// One badge number for both kinds: 2 notes due today and 3 counted tasks give 5. It reads the
// store at the moment of the call, which is why handlers call it after their waits.
qint64 MainPageBloc::reminders() const
{
    LocalStore &hub = m_session.store();
    return ServiceLocator::get<NoteRepository>(hub)->countNotesDueToday(m_actions.now())
        + ServiceLocator::get<TaskRepository>(hub)->countTasks(false);
}

// The session is a parameter of the lambda, not a capture: the lambda object dies at the end of
// the statement, while parameters live on in the coroutine's frame. It is still a reference, so
// the session has to outlive the load.
void MainPageBloc::startChannelLoad()
{
    // Only the drawer reads the channel, later; the page does not wait for it.
    runHandler([](SessionManager &session) -> QCoro::Task<> { co_await ChannelRepository(session).loadChannel(); }(
        m_session));
}

// The data is gathered first and published in one step, so the page does not show a half-filled
// wall. The door sequence after the try block runs whether the load worked or failed.
QCoro::Task<> MainPageBloc::onLoad(LoadMainPage)
{
    QPointer self(this);
    try {
        LocalStore &hub = m_session.store();
        WallData data = readWall(*m_shelves, m_session);
        const auto counts = co_await loadHomeCounts(m_session);
        if (!self || isClosed())
            co_return;
        const auto announcements = co_await m_announcements->latestAnnouncements();
        if (!self || isClosed())
            co_return;
        const qint64 remindersCount = reminders();
        startChannelLoad();
        // Brings the stored settings in line with the wallpaper marked active, which is the one
        // put on the wall.
        SettingsRepository(m_session).setWallpaper(data.activeWallpaperId);
        // One time for both file counts, so they are measured against the same moment.
        const qint64 now = m_actions.now();
        const qint64 oldFiles = ServiceLocator::get<FileRepository>(hub)->countOldFiles(now);
        const qint64 rentDue = ServiceLocator::get<FileRepository>(hub)->countRentDue(now);
        putAnnouncementsInFront(data.wardrobes, announcements);
        publishWith([&](MainPageState &next) {
            next.status = MainStatus::open;
            putWall(next, data);
            // Shows 0 both when the counts could not be had and when they lack a conversation
            // number.
            next.conversationCount = counts ? counts->conversation.value_or(0) : 0;
            next.remindersCount = remindersCount;
            next.oldFilesCount = oldFiles;
            next.rentDueCount = rentDue;
        });
    } catch (const std::exception &error) {
        // The page opens all the same, on what it held before.
        qWarning("main page: the load failed: %s", error.what());
        publishWith([](MainPageState &next) { next.status = MainStatus::open; });
    }
    // Keeps the page in status open for this delay before the door status lets the curtain go.
    co_await kitSleep(std::chrono::milliseconds(kDoorDelayMs));
    if (!self || isClosed())
        co_return;
    publishWith([](MainPageState &next) { next.status = MainStatus::door; });
    // Without a door there is no opening to wait for, so MainPageShown follows the door status
    // directly.
    if (state().openDoor) {
        co_await kitSleep(std::chrono::milliseconds(kDoorOpeningMs));
        if (!self || isClosed())
            co_return;
    }
    add(MainPageShown{});
}

// Subscribing waits until the door sequence is over, so a page event cannot set the status to
// normal through a reload in the middle of it.
QCoro::Task<> MainPageBloc::onShown(MainPageShown)
{
    QPointer self(this);
    const auto settings = SettingsRepository(m_session).settings();
    PageEventRegistry &bus = m_session.pageEvents();
    const auto reload = [this](const QVariant &) { add(ReloadMainPage{}); };
    // Task and note events change numbers only, so they take the cheaper counter path and do not
    // read the wall again.
    const auto counters = [this](const QVariant &) { add(ReloadMainCounters{}); };
    subscribePageEvent(bus, QStringLiteral("shelf_notify"), reload);
    subscribePageEvent(bus, QStringLiteral("dravonel_notify"), reload);
    subscribePageEvent(bus, QStringLiteral("task_notify"), counters);
    subscribePageEvent(bus, QStringLiteral("note_notify"), counters);
    subscribePageEvent(bus, QStringLiteral("account_notify"), [this](const QVariant &payload) { onAccountNotify(payload); });

    if (!settings->locked) {
        publishWith([](MainPageState &next) { next.status = MainStatus::loadingData; });
    } else {
        // Hands the settings over with the status in one publish, so a listener that sees lock
        // also finds the matching lock settings.
        publishWith([&](MainPageState &next) {
            next.status = MainStatus::lock;
            next.lockSettings = *settings;
        });
    }
    if (AppGlobals::pendingLaunchAction()) {
        co_await runPendingLaunchAction();
        if (!self || isClosed())
            co_return;
        // Cleared so that a home page built later does not run the same action again.
        AppGlobals::setPendingLaunchAction(std::nullopt);
    }
    co_await checkFirstUse();
}

// Leaves the action pending; onShown() clears it after this returns.
QCoro::Task<> MainPageBloc::runPendingLaunchAction()
{
    const auto action = AppGlobals::pendingLaunchAction();
    if (!action || !m_actions.hasContext())
        co_return;
    // Rights not read yet are read now: nobody signed in may open nothing, and an
    // unknown right is never taken as a grant.
    const AccessRights rights = state().accessRights.value_or(AccessRights::ofCurrentUser(m_session.store()));
    m_actions.runLaunchAction(rights, *action);
}

// Leads a main account through what it still lacks: first the profile, then the wardrobes. Other
// accounts are left alone. It relies on isMainAccount() holding only when there is a signed-in
// user.
QCoro::Task<> MainPageBloc::checkFirstUse()
{
    QPointer self(this);
    const AccessRights rights = AccessRights::ofCurrentUser(m_session.store());
    if (!rights.isMainAccount())
        co_return;
    // Read before the profile page is pushed, so the choice below rests on the wardrobes as they
    // were at the start.
    const auto wardrobes = m_shelves->loadShelvesWithBinders();
    bool profileOpened = false;
    const User &user = *rights.user();
    // A missing name counts like an empty one, and a city target of 0 counts as no city.
    if (m_actions.hasContext() && (user.fullName.value_or(QString()).isEmpty() || user.city.targetId() == 0)) {
        co_await m_actions.pushPage(QStringLiteral("profile"), RouteArguments());
        if (!self || isClosed())
            co_return;
        profileOpened = true;
    }
    if (m_actions.hasContext() && wardrobes.empty()) {
        co_await m_actions.pushPage(QStringLiteral("shelves"), WardrobePageArgs{.firstShelves = true}.toRouteArguments());
        if (!self || isClosed())
            co_return;
        // One reload serves both pages: an account with neither name nor wardrobes sees profile,
        // then shelves, then a single reload. With wardrobes but no name, the branch below reloads
        // after the profile.
        add(ReloadMainPage{});
    } else if (profileOpened) {
        add(ReloadMainPage{});
    }
}

// Reloads when the notice concerns the signed-in user and ignores other accounts. A payload that
// is no map, or has no id, yields an empty id; the emptiness test on the server id keeps two empty
// ids from matching.
void MainPageBloc::onAccountNotify(const QVariant &payload)
{
    const auto &rights = state().accessRights;
    if (!rights || !rights->user())
        return;
    const QString id = payload.toMap().value(QStringLiteral("id")).toString();
    const auto &serverId = rights->user()->serverId;
    if (serverId && !serverId->isEmpty() && id == *serverId)
        add(ReloadMainPage{});
}

// Reads the wall afresh and ends in normal, without the door sequence. The conversation and
// old-file counts are not read here and keep their values from before.
QCoro::Task<> MainPageBloc::onReload(ReloadMainPage)
{
    QPointer self(this);
    LocalStore &hub = m_session.store();
    WallData data = readWall(*m_shelves, m_session);
    const auto announcements = co_await m_announcements->latestAnnouncements();
    if (!self || isClosed())
        co_return;
    const qint64 remindersCount = reminders();
    const qint64 rentDue = ServiceLocator::get<FileRepository>(hub)->countRentDue(m_actions.now());
    startChannelLoad();
    putAnnouncementsInFront(data.wardrobes, announcements);
    publishWith([&](MainPageState &next) {
        next.status = MainStatus::normal;
        putWall(next, data);
        next.remindersCount = remindersCount;
        next.rentDueCount = rentDue;
    });
}

// Updates two numbers and leaves the status and the wall untouched.
QCoro::Task<> MainPageBloc::onCounters(ReloadMainCounters)
{
    QPointer self(this);
    const auto counts = co_await loadHomeCounts(m_session);
    if (!self || isClosed())
        co_return;
    const qint64 remindersCount = reminders();
    publishWith([&](MainPageState &next) {
        next.conversationCount = counts ? counts->conversation.value_or(0) : 0;
        next.remindersCount = remindersCount;
    });
}

// Sent by the page once the lock has been passed; the co_return is what makes this a coroutine, as
// it waits for nothing.
QCoro::Task<> MainPageBloc::onResetStatus(ResetMainStatus)
{
    publishWith([](MainPageState &next) { next.status = MainStatus::normal; });
    co_return;
}

QCoro::Task<> MainPageBloc::onOpenAccess(OpenWardrobeAccess event)
{
    publishWith([&](MainPageState &next) {
        next.status = MainStatus::shelvesAccess;
        // Only the position is stored; readers look it up through entryAt(), which yields null
        // when there is no such entry.
        next.accessEntryIndex = event.index;
    });
    co_return;
}

QCoro::Task<> MainPageBloc::onAccessChanged(WardrobeAccessChanged event)
{
    QPointer self(this);
    const bool ok = co_await m_shelves->changeAccess(event.added, event.shelfServerId, event.removed);
    if (!self || isClosed())
        co_return;
    if (!ok) {
        m_actions.showError(kErrorText.toString());
        co_return;
    }
    // Looked up again after the wait, as the wall may have been replaced or shortened meanwhile.
    // No suspension follows, so the direct indexing below stays within range.
    if (!state().entryAt(state().accessEntryIndex))
        co_return;
    // The store has the change; the wall's copy of the wardrobe follows, and the status
    // leaves shelvesAccess so that the dialog is not opened again.
    publishWith([&](MainPageState &next) {
        Shelves &shelf = (*next.wallEntries)[size_t(next.accessEntryIndex)].shelf;
        // Removals go first, then additions: access a, b with a removed and c added becomes b, c.
        // A wardrobe without a list starts from an empty one.
        QStringList access = shelf.access.value_or(QStringList());
        for (const QString &id : event.removed)
            access.removeAll(id);
        access.append(event.added);
        shelf.access = std::move(access);
        next.status = MainStatus::normal;
    });
}

// With no wall in the state the entry is dropped and the status alone changes.
QCoro::Task<> MainPageBloc::onAddEntry(AddWallEntry event)
{
    publishWith([&](MainPageState &next) {
        if (next.wallEntries)
            next.wallEntries->push_back(std::move(event.entry));
        next.status = MainStatus::normal;
    });
    co_return;
}

QCoro::Task<> MainPageBloc::onRemoveEntry(RemoveWallEntry event)
{
    QPointer self(this);
    const ShelfViewModel *entry = state().entryAt(event.index);
    if (!entry)
        co_return;
    // An announcement is taken off the wall in the state alone, with no server call and no
    // first-use check.
    if (entry->isAnnouncementEntry()) {
        publishWith([&](MainPageState &next) {
            next.wallEntries->erase(next.wallEntries->begin() + event.index);
            next.status = MainStatus::normal;
        });
        co_return;
    }
    // Copied before the wait, because entry points into the state, which another handler may
    // replace while the deletion runs.
    const qint64 localId = entry->shelf.id;
    const bool ok = co_await m_shelves->deleteShelf(entry->shelf.serverId.value_or(QString()));
    if (!self || isClosed())
        co_return;
    if (ok) {
        // Other handlers may have changed the wall meanwhile: the wardrobe goes by its id.
        publishWith([&](MainPageState &next) {
            if (next.wallEntries) {
                // Announcements are passed over, as their shelf part is no wardrobe and its id
                // could equal the one sought.
                std::erase_if(*next.wallEntries, [&](const ShelfViewModel &candidate) {
                    return !candidate.isAnnouncementEntry() && candidate.shelf.id == localId;
                });
            }
            next.status = MainStatus::normal;
        });
    } else {
        m_actions.showError(kErrorText.toString());
    }
    // Removing the last wardrobe brings a main account back to the shelves page. It is started on
    // its own, so this handler does not wait for the pages it may open.
    runHandler(checkFirstUse());
}

// The index may be out of date by the time the event arrives, so the wardrobe found there must
// have the id of the new entry; otherwise the event is ignored rather than overwriting a different
// wardrobe.
QCoro::Task<> MainPageBloc::onReplaceEntry(ReplaceWallEntry event)
{
    const ShelfViewModel *current = state().entryAt(event.index);
    if (!current || current->isAnnouncementEntry() || current->shelf.id != event.entry.shelf.id)
        co_return;
    publishWith([&](MainPageState &next) {
        (*next.wallEntries)[size_t(event.index)] = std::move(event.entry);
        next.status = MainStatus::normal;
    });
}

QCoro::Task<> MainPageBloc::onReloadItem(ReloadHomeItem event)
{
    const ShelfViewModel *current = state().entryAt(event.index);
    if (!current || current->isAnnouncementEntry())
        co_return;
    // Goes by the local id found at the index. If the store no longer has the wardrobe, the wall
    // keeps its entry and nothing is published.
    auto fresh = m_shelves->loadShelf(current->shelf.id);
    if (!fresh)
        co_return;
    publishWith([&](MainPageState &next) {
        (*next.wallEntries)[size_t(event.index)] = std::move(*fresh);
        next.status = MainStatus::normal;
    });
}

// Takes the wardrobes in the store's order and keeps the announcements already on the wall,
// without asking the server for them. A wall of N, W1, W2 with the stored order W2, W1 becomes N,
// W2, W1.
QCoro::Task<> MainPageBloc::onReloadWallOrder(ReloadWallOrder)
{
    std::vector<ShelfViewModel> wall = m_shelves->loadShelvesWithBinders();
    if (state().wallEntries) {
        std::vector<ShelfViewModel> front;
        for (const ShelfViewModel &entry : *state().wallEntries) {
            if (entry.isAnnouncementEntry())
                front.push_back(entry);
        }
        wall.insert(wall.begin(), front.begin(), front.end());
    }
    publishWith([&](MainPageState &next) {
        next.status = MainStatus::normal;
        next.wallEntries = std::move(wall);
    });
    co_return;
}

QCoro::Task<> MainPageBloc::onSelectWallpaper(SelectWallpaper event)
{
    // The active mark first: saving the settings sets off a reload of the wall at once, and
    // that reload reads the active wallpaper; read before the mark moved, it would put the
    // old wallpaper back on the wall.
    WallpaperService(m_session.store()).setActive(event.id);
    SettingsRepository(m_session).setWallpaper(event.id);
    publishWith([&](MainPageState &next) {
        next.status = MainStatus::normal;
        next.wallpaperId = event.id;
    });
    co_return;
}

// The colour lives in the settings alone, where readWall() reads it too, so saving it first is
// enough for a following reload to find the new value.
QCoro::Task<> MainPageBloc::onSelectWallpaperColor(SelectWallpaperColor event)
{
    SettingsRepository(m_session).setWallpaperColor(event.value);
    publishWith([&](MainPageState &next) {
        next.status = MainStatus::normal;
        next.wallpaperColor = event.value;
    });
    co_return;
}

// Runs the change at once on a copy and publishes that copy, so callers may capture their locals
// by reference and move from them, and fields they leave alone keep their values. Pointers taken
// from the old state, such as those of entryAt(), must not be used after it.
void MainPageBloc::publishWith(const std::function<void(MainPageState &)> &change)
{
    MainPageState next = state();
    change(next);
    publish(std::move(next));
}

} // namespace dv
