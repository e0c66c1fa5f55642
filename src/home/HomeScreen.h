#pragma once

#include "home/MainPageState.h"
#include "services/wardrobes/ShelfViewModel.h"

#include <QtCore/QMetaType>
#include <QtWidgets/QWidget>

#include <functional>

class QTimer;

namespace dv {

class HomeDrawer;
class HomeTopBar;
class HomeWall;
class MainPageBloc;
class OldFilesNotice;
class PageScaffold;
class QuickActionBar;
class ThemeSwitcher;

// The home page: the wall of wardrobes and announcements under the top bar, the quick
// action bar in single-window mode, the old-files notice and the drawer. Each control
// opens a route (a tab in multi-window mode, else a pushed page) or tells the holder.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    // What the drawer's logout runs (the account's sign-out, then the splash again); the
    // page is given it by the application, which knows the account screens.
    using LogoutRunner = std::function<void(QWidget *context)>;

    HomeScreen(MainPageBloc &bloc, ThemeSwitcher *switcher, LogoutRunner logout, QWidget *parent = nullptr);

    // What proves the user's identity before the channel opens: it runs onVerified at
    // once for a verified account, else after a successful check. Set by the
    // application, which knows the account screens; unset, the channel stays closed to
    // an unverified user.
    using IdentityCheck = std::function<void(QWidget *context, std::function<void()> onVerified)>;
    static void setIdentityCheck(IdentityCheck check);

    // Redraws for a newly published state.
    void showState(const MainPageState &state);

    void runCommand(const QString &text);
    void onDrawerMenu(int code);
    void openDrawer();
    void openNewFileForm();
    void openNewRequestForm();
    void openWardrobes();
    void openPhoneBook();
    void openMap();
    void addAccount();

    // The quick bar's titles for these rights, in order.
    static QStringList quickActionTitles(const std::optional<AccessRights> &rights);

    PageScaffold *scaffold() const { return m_scaffold; }
    HomeTopBar *topBar() const { return m_topBar; }
    HomeWall *wall() const { return m_wall; }
    QuickActionBar *quickBar() const { return m_quickBar; }
    OldFilesNotice *oldFilesNotice() const { return m_notice; }
    HomeDrawer *drawer() const { return m_drawer; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDrawer();
    void place();
    void onTopBar(int which);
    void openChannel();
    void openVerifiedChannel();
    // The signed-in user's rights (the cached user when allowed); none without a session.
    std::optional<AccessRights> currentRights(bool cachedAllowed) const;

    MainPageBloc &m_bloc;
    ThemeSwitcher *m_switcher;
    LogoutRunner m_logout;
    PageScaffold *m_scaffold;
    QWidget *m_body;
    QWidget *m_drawerHost;
    HomeDrawer *m_drawer = nullptr;
    HomeWall *m_wall;
    HomeTopBar *m_topBar;
    QuickActionBar *m_quickBar = nullptr;
    QStringList m_quickTitles;
    OldFilesNotice *m_notice = nullptr;
    qint64 m_noticeCount = -1;
};

} // namespace dv
