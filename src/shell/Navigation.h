#pragma once

#include <QtCore/QString>

class QWidget;

namespace dv {

// Where the session's handlers, toasts and dialogs act: in multi-window mode the
// navigator of the current desktop tab (none without one), otherwise the root
// navigator. None when that widget is gone.
QWidget *navigationContext();

// The common way back to the splash after a logout, a kick or a reset: every page of
// the router above the context goes, the desktop tabs are reset and the taskbar hides,
// and the splash is opened on the home router.
void restartAtSplash(QWidget *context);
// The same after the account data was refreshed or reset: the running application
// goes back to the light theme first (the stored night mode is the store's concern).
void restartAtSplashInLightTheme(QWidget *context);

// The application's answers to the session object (bootstrap hands them to it).
// The login opens in add-account mode on top of the current router, emptied first.
void openLoginPopup();
// The screens that show the wardrobes read the store again.
void notifyUiRefresh();

} // namespace dv
