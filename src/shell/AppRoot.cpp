/*
 * Builds the top of the widget tree and decides what stands below it. The constructor provides the
 * shared objects and installs the path resolver before it creates the restart scope, whose builder
 * is buildApplication(). A rebuild goes through that scope, so the mode is read again and either a
 * single router or the tabbed shell comes out. The global root navigator is set or cleared in the
 * same step.
 */
#include "shell/AppRoot.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/AppRestartScope.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/UiRefreshNotifier.h"
#include "shell/DesktopShell.h"
#include "shell/MainWindow.h"
#include "shell/RouteNavigator.h"
#include "shell/SessionManager.h"
#include "shell/WindowClose.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
QPointer<AppRoot> g_root;
} // namespace

void installRoutePaths()
{
    // The mode is read on each lookup, so a resolver installed once follows a later mode switch. A
    // name with no route entry becomes a plain path: "abc" gives "/abc".
    RoutePaths::setResolver([](const QString &routeName) {
        const RouteEntry *route = findRoute(routeName);
        if (!route)
            return QString(u'/' + routeName);
        return route->path(AppGlobals::multiWindowMode() ? RouterKind::tab : RouterKind::main).toString();
    });
}

AppRoot::AppRoot(SessionManager *session, DesktopTabsController *tabs, UiRefreshNotifier *refresh, QWidget *parent)
    : QWidget(parent), m_session(session), m_tabs(tabs), m_refresh(refresh)
{
    g_root = this;
    setLayoutDirection(Qt::RightToLeft);
    if (m_tabs)
        DependencyScope::provide(this, m_tabs);
    if (m_refresh)
        DependencyScope::provide(this, m_refresh);
    installRoutePaths();
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    m_scope = new AppRestartScope(session, [this](QWidget *host) { return buildApplication(host); }, this);
    fill->addWidget(m_scope);
}

AppRoot::~AppRoot()
{
    // Only the registered root clears the pointer; a newer root that has already replaced it stays
    // reachable.
    if (g_root == this)
        g_root = nullptr;
}

AppRoot *AppRoot::instance()
{
    return g_root;
}

void AppRoot::rebuild()
{
    AppRestartScope::restart();
}

QWidget *AppRoot::application() const
{
    return m_scope ? m_scope->view() : nullptr;
}

QWidget *AppRoot::buildApplication(QWidget *parent)
{
    if (AppGlobals::multiWindowMode()) {
        // Tabs have their own routers, so no single root navigator may stay registered here.
        AppGlobals::setRootNavigator(nullptr);
        if (m_tabs)
            m_tabs->resetToDesktopTab();
        return new DesktopShell(m_tabs, parent);
    }
    auto *navigator = new RouteNavigator(RouterKind::main, QStringLiteral("/"), parent);
    AppGlobals::setRootNavigator(navigator);
    return navigator;
}

void AppRoot::listenToWindow(MainWindow *window)
{
    connect(window, &MainWindow::closeRequested, this, [this, window] {
        // The dialog stands over the whole application in both modes.
        handleWindowClose(window, application() ? application() : this);
    });
}

} // namespace dv
