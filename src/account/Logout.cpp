/*
 * Runs sign-out as a coroutine that finds the session through the widget's scope and ends at once
 * without one.
 */
#include "Logout.h"

#include "common/clock/KitSleep.h"
#include "common/routing/DependencyScope.h"
#include "repositories/AccountLocalSource.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <chrono>

namespace dv {

QCoro::Task<> logoutAndRestart(QWidget *context)
{
    QPointer<QWidget> page(context);
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        co_return;
    // Without a current user only the sign-out is skipped; the rejoin and restart still run.
    if (session->store().currentUser())
        AccountLocalSource(session->store()).logoutCurrent();
    session->reconnectRealtime();
    co_await kitSleep(std::chrono::milliseconds(200));
    if (page)
        restartAtSplash(page);
}

} // namespace dv
