#pragma once

#include "home/HomeScreen.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

class DoorCurtain;
class MainPageBloc;
class SessionManager;
struct RouteRequest;

// Shows the app lock over the window of the context, from the stored lock settings and the
// signed-in user (either may be missing); onPassed runs once the screen has been passed.
// The lock settings fill it in; until one is set the page stays uncovered.
using AppLockPresenter = std::function<void(const Settings *settings, const User *user, QWidget *context,
                                            std::function<void()> onPassed)>;
void setAppLockPresenter(AppLockPresenter presenter);

// The page of route "main": its holder, and the body that turns the holder's states
// into the home screen under its opening door. It asks before the application is left
// with the back key, opens the wardrobe access dialog when the holder asks for it, and
// goes back to the splash when the server has ended the sign-in.
//
// With the app lock on, the lock covers the window as soon as the page is first shown,
// not when the holder reaches its lock status after the door: nothing of the account is
// drawn before it. The home keeps its empty first drawing under the lock and takes the
// holder's states only once the lock has been passed.
class MainPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    MainPage(bool openDoor, HomeScreen::LogoutRunner logout, QWidget *parent = nullptr);
    ~MainPage() override;

    MainPageBloc *bloc() const { return m_bloc; }
    HomeScreen *home() const { return m_home; }
    DoorCurtain *door() const { return m_door; }
    ThemeSwitcher *switcher() const { return m_switcher; }
    // Whether the account is held back from the home until the lock has been passed.
    bool isLockHoldingTheHome() const { return m_lock == LockPhase::due || m_lock == LockPhase::shown; }

    QCoro::Task<bool> willPop() override;

    // One item per agent of the account, ticked when the wardrobe lets the agent in.
    static QList<struct SelectableItem> accessItems(const std::vector<User> &agents, const Shelves &shelf);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // off: no lock at this start; due: locked, the screen not shown yet; shown: it covers
    // the window; passed: the code or a finger opened it.
    enum class LockPhase { off, due, shown, passed };

    void start(SessionManager &session);
    void render();
    void coverWithLock();
    void lockPassed();
    void showAccessDialog();
    void checkSessionExpired();

    bool m_openDoor;
    HomeScreen::LogoutRunner m_logout;
    MainPageBloc *m_bloc = nullptr;
    ThemeSwitcher *m_switcher = nullptr;
    HomeScreen *m_home = nullptr;
    DoorCurtain *m_door = nullptr;
    bool m_closing = false;
    LockPhase m_lock = LockPhase::off;
};

// The route's page; logout is what the drawer's logout runs.
QWidget *buildMainPage(const RouteRequest &request, QWidget *parent, HomeScreen::LogoutRunner logout);

} // namespace dv
