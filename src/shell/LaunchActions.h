#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

class AccessRights;

// A launch text "<number>#<scheme>://<action>": number 0 means the application is only
// starting, so the action waits for the main page; any other number runs it now.
struct LaunchText {
    qint64 number = 0;
    QString action;
};
// None for a text without that shape.
std::optional<LaunchText> parseLaunchText(const QString &text);

// Takes a launch text (the home-screen widget's address on the mobile build, the first
// program argument on the desktop): keeps the action for later, or runs it on the
// navigation context for the signed-in account. Dropped when nobody is signed in or
// there is no context.
void handleLaunchAction(const QString &text);

// "start_new_file", "start_new_request" or "start_search"; any other action does nothing.
// The main page runs the pending action through this once it has loaded.
void runLaunchAction(QWidget *context, const AccessRights &rights, const QString &action);

// The search-by-code dialog (the home screen's) registers how it opens over a context;
// until then "start_search" only writes to the log.
void setFileCodeSearchOpener(std::function<void(QWidget *context)> opener);

} // namespace dv
