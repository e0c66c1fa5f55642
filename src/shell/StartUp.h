#pragma once

#include "server/ApiClient.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkReply;

namespace dv {

class AppRoot;
class DesktopTabsController;
class MainWindow;
class SessionManager;
class UiRefreshNotifier;

// Starts libmpv once per process. False, after printing the framed diagnostic, when
// its native libraries cannot be used: start-up then ends.
bool initialiseMediaEngine();
// The text printed then, between two lines of 80 "-".
QString mediaEngineMissingText();

// Tells the server once that this installation starts: a POST to the API base address
// + "v1/version/check", not awaited, its answer and any error ignored. The answer is
// held to the API client's bounds: the transfer ends after that much silence or past that
// size. The reply is given back only so that a caller may watch it; it deletes itself
// when it finishes.
QNetworkReply *postVersionPing(const QString &apiBaseUrl, const ApiClient::Limits &limits = {});

// "profile.webp" on the media host of the ".env" setting MEDIA_BASE_URL: the picture
// every avatar without one of its own shows.
QUrl defaultProfilePictureUrl();

// What bootstrap makes and the process keeps until it ends.
struct ShellObjects {
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<DesktopTabsController> tabs;
    std::unique_ptr<UiRefreshNotifier> refresh;
    AppRoot *root = nullptr; // owned by the window
};

// The start-up after the window is prepared, in order: the error hooks, the session
// object, the device, the token key, the session start (store; realtime), the message
// toast, the display preferences, the palette, the settings, and the tree of shared
// objects with the application root as the window's content; then, when the local store
// was found damaged and began again empty, a toast that says so. apiBaseUrl empty: the
// ".env" setting.
QCoro::Task<> bootstrap(MainWindow &window, ShellObjects &objects, QString apiBaseUrl = {});

} // namespace dv
