/*
 * Drives the main page's state through events: the constructor ties each event type to a coroutine
 * handler and then queues the first load. The state is replaced as a whole, by copying the current
 * one, changing the copy and publishing it. The services built here work on the caller's session,
 * which is held by reference and so must outlive the bloc.
 */
#include "shell/home/MainPageBloc.h"

#include "files/list/ShelfService.h"
#include "shell/SessionManager.h"
#include "shell/splash/CommonService.h"

namespace dv {

MainPageActions MainPageActions::ofShell() { return {}; }

MainPageBloc::MainPageBloc(SessionManager &session, bool openDoor, UiRefreshNotifier *refresh,
                           MainPageActions actions, QObject *parent)
    : Bloc(MainPageState{.openDoor = openDoor}, kOwnerKeyPrefix.toString(), parent)
    , m_session(session)
    , m_actions(std::move(actions))
    , m_shelves(std::make_unique<ShelfService>(session.apiSession(), session.store()))
    , m_common(std::make_unique<CommonService>(session))
{
    Q_UNUSED(refresh);
    // Handlers are registered before the first event is added below, so that LoadMainPage finds
    // its handler in place. A new event type needs its own line here.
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
    on(&MainPageBloc::onSelectWallpaper);
    on(&MainPageBloc::onSelectWallpaperColor);
    add(LoadMainPage{});
}

// Defined in this file because deleting the shelf and common services through their unique_ptr
// needs their complete types, which the includes above provide.
MainPageBloc::~MainPageBloc() = default;

QCoro::Task<> MainPageBloc::close() { co_await BlocBase::close(); }

QCoro::Task<> MainPageBloc::onLoad(LoadMainPage) { co_return; }
QCoro::Task<> MainPageBloc::onShown(MainPageShown) { co_return; }
QCoro::Task<> MainPageBloc::onReload(ReloadMainPage) { co_return; }
QCoro::Task<> MainPageBloc::onCounters(ReloadMainCounters) { co_return; }
QCoro::Task<> MainPageBloc::onResetStatus(ResetMainStatus) { co_return; }
QCoro::Task<> MainPageBloc::onOpenAccess(OpenWardrobeAccess) { co_return; }
QCoro::Task<> MainPageBloc::onAccessChanged(WardrobeAccessChanged) { co_return; }
QCoro::Task<> MainPageBloc::onAddEntry(AddWallEntry) { co_return; }
QCoro::Task<> MainPageBloc::onRemoveEntry(RemoveWallEntry) { co_return; }
QCoro::Task<> MainPageBloc::onReplaceEntry(ReplaceWallEntry) { co_return; }
QCoro::Task<> MainPageBloc::onReloadItem(ReloadHomeItem) { co_return; }
QCoro::Task<> MainPageBloc::onSelectWallpaper(SelectWallpaper) { co_return; }
QCoro::Task<> MainPageBloc::onSelectWallpaperColor(SelectWallpaperColor) { co_return; }
QCoro::Task<> MainPageBloc::runPendingLaunchAction() { co_return; }
QCoro::Task<> MainPageBloc::checkFirstUse() { co_return; }
void MainPageBloc::onAccountNotify(const QVariant &) {}
// Applies several field changes as one publication: the callback edits a private copy, so
// listeners never see a half-changed state. The callback must not be empty, as calling an empty
// std::function throws.
void MainPageBloc::publishWith(const std::function<void(MainPageState &)> &change)
{
    MainPageState next = state();
    change(next);
    publish(std::move(next));
}

} // namespace dv
