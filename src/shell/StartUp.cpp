/*
 * Takes the process from a prepared window to the running application. bootstrap is a coroutine
 * that makes the session with its handlers, waits in turn for the device description, the token
 * key and the session start, then applies the display preferences and builds the widget tree. What
 * it makes is kept in the caller's ShellObjects, from which the root borrows plain pointers. Two
 * separate steps stand beside it: the libmpv probe, whose result is kept for the process, and the
 * version ping, which is sent without waiting.
 */
#include "shell/StartUp.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/media/AppImage.h"
#include "common/media/MediaAddress.h"
#include "common/messages/AppToast.h"
#include "common/routing/StatusBarStyle.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/state/Bloc.h"
#include "common/theme/AppPalette.h"
#include "platform/AppPreferences.h"
#include "platform/DeviceInfo.h"
#include "platform/TokenProtection.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/BoundedTransfer.h"
#include "shell/AppRoot.h"
#include "shell/MainWindow.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <mpv/client.h>

#include <clocale>
#include <cstdio>

namespace dv {

QString mediaEngineMissingText()
{
    const QString rule(80, u'-');
    return rule + u'\n'
           + QStringLiteral("Could not locate the native libraries that media playback requires (libmpv).\n"
                            "Install libmpv and start the application again.\n")
           + rule;
}

// The static result keeps a failure as well as a success, so a later call neither tries again nor
// prints the diagnostic twice. Call it once the application object exists: on Unix its constructor
// takes the locale from the environment and would undo the LC_NUMERIC setting.
bool initialiseMediaEngine()
{
    static std::optional<bool> ready;
    if (ready)
        return *ready;
    // libmpv refuses to start under a locale that writes numbers otherwise.
    std::setlocale(LC_NUMERIC, "C");
    // A trial handle, destroyed at once. mpv_create gives null on failure and mpv_initialize a
    // negative number.
    mpv_handle *probe = mpv_create();
    ready = probe && mpv_initialize(probe) >= 0;
    if (probe)
        mpv_terminate_destroy(probe);
    if (!*ready)
        std::fprintf(stderr, "%s\n", qUtf8Printable(mediaEngineMissingText()));
    return *ready;
}

namespace {

// Takes the ping's answer within the client's bounds and drops it; a failure is not reported.
QCoro::Task<> dropAnswer(QNetworkReply *reply, qint64 maxAnswerBytes)
{
    co_await receiveCapped(*reply, maxAnswerBytes);
    // deleteLater acts only once control is back in the event loop, so the pointer postVersionPing
    // returns is valid even when the wait above ended at once.
    reply->deleteLater();
}

} // namespace

QNetworkReply *postVersionPing(const QString &apiBaseUrl, const ApiClient::Limits &limits)
{
    // Made by the first call and shared by later ones, so the application object must exist by
    // then. As its child, the manager is destroyed with it.
    static QNetworkAccessManager *network = new QNetworkAccessManager(qApp);
    QString base = apiBaseUrl;
    // Bases ending in "/api" and "/api/" both give "/api/v1/version/check".
    if (!base.endsWith(u'/'))
        base += u'/';
    QNetworkRequest request(QUrl(base + QStringLiteral("v1/version/check")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Nobody waits for the answer, but a server that stalls or never ends it must not
    // keep the transfer, or its bytes, for the rest of the run.
    request.setTransferTimeout(limits.transferTimeoutMs);
    QNetworkReply *reply = sendBounded(*network, request, QByteArrayLiteral("POST"), kAnswerReadBufferBytes);
    // The task is not awaited: it runs here up to its first wait, and the event loop carries it on
    // after this function has returned.
    dropAnswer(reply, limits.maxAnswerBytes);
    return reply;
}

// QUrl's resolving makes the base's last slash count: the path "/media/" gives
// "/media/profile.webp", but "/media" gives "/profile.webp".
QUrl defaultProfilePictureUrl() { return mediaBaseUrl().resolved(QUrl(QStringLiteral("profile.webp"))); }

// Both references are used after the waits, so the window and objects must outlive the coroutine.
QCoro::Task<> bootstrap(MainWindow &window, ShellObjects &objects, QString apiBaseUrl)
{
    SystemChrome::apply({Qt::transparent, true});
    BlocBase::setErrorObserver([](const QString &holderType, const QString &error) {
        qWarning().noquote() << QStringLiteral("onError(") + holderType + QStringLiteral(", ") + error
                                    + QStringLiteral(", <no stack trace>)");
    });

    SessionManager::Handlers handlers;
    handlers.onLoginPopup = [] { openLoginPopup(); };
    handlers.onKicked = [] { AppGlobals::setSessionExpired(true); };
    handlers.onRefreshUi = [] { notifyUiRefresh(); };
    handlers.onAfterReset = [] { restartAtSplashInLightTheme(navigationContext()); };
    handlers.onStoreSetAside = [] { showToast(SessionManager::kStoreRecoveredText.toString(), true); };
    // The new record is put in place before the notice, so a screen that redraws on it finds the
    // new values.
    handlers.onSettingsChanged = [](const std::shared_ptr<Settings> &settings) {
        AppGlobals::setAppSettings(settings);
        notifyUiRefresh();
    };
    objects.session = std::make_unique<SessionManager>(std::move(handlers), std::move(apiBaseUrl));
    SessionManager &session = *objects.session;

    const DeviceDescription description = co_await readDeviceInfo();
    // The token key must be in place before the store reads any sealed token.
    co_await TokenProtection::prepare();
    co_await session.start(DeviceRecord::fromDescription(description));

    // Nothing from here on waits, so the mode, palette and settings are all in place before the
    // root is built.
    session.apiSession().onMessage = [](const QString &text) { showToast(text, true); };

    AppPreferences preferences;
    // Preferences not yet stored give the light look, multi-window mode on and taskbar colour 0.
    // The mode is set before loadPaletteColors, the order ThemeSwitcher keeps too.
    setDarkMode(preferences.readBool(QStringLiteral("night_mode")).value_or(false));
    AppGlobals::setMultiWindowMode(preferences.readBool(QStringLiteral("multiWindowMode")).value_or(true));
    AppGlobals::setTaskbarColor(int(preferences.readIntOrNull(QStringLiteral("taskbarColor")).value_or(0)));
    loadPaletteColors();
    // A store that did not open still gives a default record here, so start-up can go on.
    AppGlobals::setAppSettings(SettingsRepository(session).settings());
    AppImage::setDefaultProfilePictureUrl(defaultProfilePictureUrl());

    objects.tabs = std::make_unique<DesktopTabsController>();
    objects.refresh = std::make_unique<UiRefreshNotifier>();
    objects.root = new AppRoot(&session, objects.tabs.get(), objects.refresh.get());
    objects.root->listenToWindow(&window);
    window.setCentralWidget(objects.root);
    // Said once the tree stands, as a toast needs a tab or the root navigator.
    if (session.store().recovery())
        showToast(SessionManager::kStoreRecoveredText.toString(), true);
}

} // namespace dv
