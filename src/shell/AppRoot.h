#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

class AppRestartScope;
class DesktopTabsController;
class MainWindow;
class SessionManager;
class UiRefreshNotifier;

// The root of the interface: it provides the desktop tabs and the refresh notifier to
// everything, holds the session object above the restart key and builds the
// application below it, as one router or as the desktop shell with tabs (multi-window
// mode, read at every rebuild). It answers the window's close requests.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    AppRoot(SessionManager *session, DesktopTabsController *tabs, UiRefreshNotifier *refresh,
            QWidget *parent = nullptr);
    ~AppRoot() override;

    // The one root of the run, none before it exists.
    static AppRoot *instance();

    // Builds the whole application anew below the restart key (after the multi-window
    // mode changed).
    void rebuild();
    // Asks before the window closes.
    void listenToWindow(MainWindow *window);

    QWidget *application() const;
    SessionManager *session() const { return m_session; }

private:
    QWidget *buildApplication(QWidget *parent);

    QPointer<SessionManager> m_session;
    QPointer<DesktopTabsController> m_tabs;
    QPointer<UiRefreshNotifier> m_refresh;
    AppRestartScope *m_scope = nullptr;
};

// Routes resolve to the paths of the router kind of the current mode.
void installRoutePaths();

} // namespace dv
