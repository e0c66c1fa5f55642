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

// Shows the app lock over the page; the lock settings fill it in. Until one is set the
// status alone is published.
using AppLockPresenter = std::function<void(const MainPageState &state, QWidget *context)>;
void setAppLockPresenter(AppLockPresenter presenter);

// The page of route "main": its holder, and the body that turns the holder's states
// into the home screen under its opening door. It asks before the application is left
// with the back key, opens the app lock and the wardrobe access dialog when the holder
// asks for them, and goes back to the splash when the server has ended the sign-in.
class MainPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    MainPage(bool openDoor, HomeScreen::LogoutRunner logout, QWidget *parent = nullptr);
    ~MainPage() override;

    MainPageBloc *bloc() const { return m_bloc; }
    HomeScreen *home() const { return m_home; }
    DoorCurtain *door() const { return m_door; }
    ThemeSwitcher *switcher() const { return m_switcher; }

    QCoro::Task<bool> willPop() override;

    // One item per agent of the account, ticked when the wardrobe lets the agent in.
    static QList<struct SelectableItem> accessItems(const std::vector<User> &agents, const Shelves &shelf);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start(SessionManager &session);
    void render();
    void showAccessDialog();
    void checkSessionExpired();

    bool m_openDoor;
    HomeScreen::LogoutRunner m_logout;
    MainPageBloc *m_bloc = nullptr;
    ThemeSwitcher *m_switcher = nullptr;
    HomeScreen *m_home = nullptr;
    DoorCurtain *m_door = nullptr;
    bool m_closing = false;
};

// The route's page; logout is what the drawer's logout runs.
QWidget *buildMainPage(const RouteRequest &request, QWidget *parent, HomeScreen::LogoutRunner logout);

} // namespace dv
