#pragma once

#include "common/routing/RouteArguments.h"
#include "common/state/Bloc.h"
#include "home/MainPageEvents.h"
#include "home/MainPageState.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace dv {

class AnnouncementService;
class SessionManager;
class ShelfService;
class UiRefreshNotifier;

// What the main page's holder does outside its state: the pages it opens itself, its
// error toast, the launch actions and the clock of the counts. ofShell() acts on the
// application's navigation context; tests give their own.
struct MainPageActions {
    // Whether a navigation context is there to open pages on.
    std::function<bool()> hasContext;
    // Pushes a route as a page (never a tab) and completes when that page has closed.
    std::function<QCoro::Task<>(QString route, RouteArguments arguments)> pushPage;
    std::function<void(const AccessRights &rights, const QString &action)> runLaunchAction;
    std::function<void(const QString &text)> showError;
    // Milliseconds since the epoch.
    std::function<qint64()> now;

    static MainPageActions ofShell();
};

// The state holder of route "main". Created with the page, it loads at once, opens
// the door (500 ms, and 2200 ms more with openDoor), then subscribes to the realtime
// events under its owner key, shows the app lock when it is on, runs a pending launch
// action and leads a new account holder to the profile and the first wardrobe. The
// screens send the events of MainPageEvents.h and draw every published state.
//
// Lifetime: it keeps the session, which outlives every page; close() (or destruction)
// drops its page-event subscriptions and its refresh listener.
class MainPageBloc : public Bloc<MainPageState> {
    Q_OBJECT
public:
    static constexpr int kDoorDelayMs = 500;
    static constexpr int kDoorOpeningMs = 2200;
    static constexpr QStringView kOwnerKeyPrefix = u"main_page";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    // refresh: the application's notifier; each notification reloads the page (may be null).
    MainPageBloc(SessionManager &session, bool openDoor, UiRefreshNotifier *refresh = nullptr,
                 MainPageActions actions = MainPageActions::ofShell(), QObject *parent = nullptr);
    ~MainPageBloc() override;

    QCoro::Task<> close() override;

private:
    QCoro::Task<> onLoad(LoadMainPage event);
    QCoro::Task<> onShown(MainPageShown event);
    QCoro::Task<> onReload(ReloadMainPage event);
    QCoro::Task<> onCounters(ReloadMainCounters event);
    QCoro::Task<> onResetStatus(ResetMainStatus event);
    QCoro::Task<> onOpenAccess(OpenWardrobeAccess event);
    QCoro::Task<> onAccessChanged(WardrobeAccessChanged event);
    QCoro::Task<> onAddEntry(AddWallEntry event);
    QCoro::Task<> onRemoveEntry(RemoveWallEntry event);
    QCoro::Task<> onReplaceEntry(ReplaceWallEntry event);
    QCoro::Task<> onReloadItem(ReloadHomeItem event);
    QCoro::Task<> onReloadWallOrder(ReloadWallOrder event);
    QCoro::Task<> onSelectWallpaper(SelectWallpaper event);
    QCoro::Task<> onSelectWallpaperColor(SelectWallpaperColor event);

    QCoro::Task<> runPendingLaunchAction();
    QCoro::Task<> checkFirstUse();
    void onAccountNotify(const QVariant &payload);
    void publishWith(const std::function<void(MainPageState &)> &change);
    // Notes due today plus open tasks.
    qint64 reminders() const;
    void startChannelLoad();

    SessionManager &m_session;
    MainPageActions m_actions;
    std::unique_ptr<ShelfService> m_shelves;
    std::unique_ptr<AnnouncementService> m_announcements;
    QMetaObject::Connection m_refresh;
};

} // namespace dv
