#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace dv {

// Signs the current account out on this installation (the next signed-in account, if
// any, becomes current), lets the realtime channel rejoin, and after a short pause
// sends the application back to the splash, unless the page has gone meanwhile.
// Nothing is sent to the server.
QCoro::Task<> logoutAndRestart(QWidget *context);

} // namespace dv
