/*
 * Runs the splash from opening to the choice of the next screen as a chain of events:
 * CheckVersions, PrepareLocalData, ChooseRoute. Each handler awaits its work, publishes changed
 * copies of the state and adds the next event only on success; otherwise the chain stops, and
 * RetrySplash can start it again from the version check. Since the holder can be destroyed or
 * closed during an await, the coroutines keep a QPointer to it and test that and isClosed() before
 * touching members again. Exceptions from the version check and the local data step are caught in
 * their handlers and become the error panel.
 */
#include "VersionCheckBloc.h"

#include "common/clock/KitSleep.h"
#include "common/clock/KitTimer.h"
#include "common/desktop/AppGlobals.h"
#include "platform/AppPreferences.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "shell/splash/DesktopUpdater.h"
#include "shell/splash/Latch.h"
#include "shell/splash/StartupDownloads.h"
#include "store/entities/FileItemTemplate.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <exception>
#include <memory>

namespace dv {

namespace {

// The task's result, or nothing when the limit passes first (the task runs on and its
// late result is dropped).
template <class T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<std::optional<T>> task, std::chrono::milliseconds limit)
{
    // Whoever opens the latch first decides. With a limit of 5 s, an answer after 2 s is returned;
    // one after 6 s finds the latch open and is not stored, and neither is a late exception.
    struct Race {
        Latch done;
        std::optional<T> result;
        std::exception_ptr error;
    };
    auto race = std::make_shared<Race>();
    // The race and the task are passed as parameters, not captured: parameters live in the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    [](std::shared_ptr<Race> shared, QCoro::Task<std::optional<T>> racing) -> QCoro::Task<> {
        try {
            auto result = co_await std::move(racing);
            if (!shared->done.isOpen())
                shared->result = std::move(result);
        } catch (...) {
            if (!shared->done.isOpen())
                shared->error = std::current_exception();
        }
        shared->done.open();
    }(race, std::move(task));
    // The timer is not cancelled when the task wins; its shared pointer keeps the race alive until
    // it fires.
    KitTimer::singleShot(int(limit.count()), QCoreApplication::instance(), [race] { race->done.open(); });
    co_await race->done.wait();
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->result);
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    // The exception ends prepareLocalData and is turned into the error panel by
    // onPrepareLocalData.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no form structure at " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

VersionCheckBloc::VersionCheckBloc(SessionManager &session, Dependencies dependencies, QObject *parent)
    : Bloc(VersionCheckState{}, QStringLiteral("splash"), parent)
    , m_session(session)
    , m_dependencies(std::move(dependencies))
    , m_search(session.store())
    , m_accounts(session.apiSession(), session.store())
    , m_common(session)
{
    // Every dependency left empty gets its real implementation here, so the handlers call them
    // without testing. The lambda is needed because a std::function cannot use the default limit
    // of internetAvailable by itself.
    if (!m_dependencies.internetAvailable)
        m_dependencies.internetAvailable = [] { return internetAvailable(); };
    if (!m_dependencies.downloadArchive)
        m_dependencies.downloadArchive = [](QString url, ExtractionProgress onProgress, bool nested) {
            return downloadArchive(std::move(url), std::move(onProgress), nested);
        };
    if (!m_dependencies.sheetContext)
        m_dependencies.sheetContext = [] { return navigationContext(); };
    on(&VersionCheckBloc::onOpened);
    on(&VersionCheckBloc::onCheckVersions);
    on(&VersionCheckBloc::onPrepareLocalData);
    on(&VersionCheckBloc::onChooseRoute);
    on(&VersionCheckBloc::onRetry);
}

void VersionCheckBloc::onProgress(qint64 total, qint64 current)
{
    // Starts from the current state, so only the panel and its numbers change; status and
    // animation stay as they are.
    VersionCheckState next = state();
    next.showPanel = true;
    next.progressTotal = total;
    next.progressCurrent = current;
    publish(std::move(next));
}

void VersionCheckBloc::showError()
{
    // Keeps errorText and canRetry from the current state, which is how the message set in
    // onOpened reaches the panel. The animation is switched off because a failure can come while
    // it is playing.
    VersionCheckState next = state();
    next.status = SplashStatus::error;
    next.showPanel = true;
    next.animate = false;
    next.showAnimation = false;
    publish(std::move(next));
}

void VersionCheckBloc::publishAnimation()
{
    VersionCheckState next = state();
    next.animate = true;
    next.showAnimation = true;
    next.showLogo = false;
    publish(std::move(next));
}

QCoro::Task<> VersionCheckBloc::onOpened(SplashOpened)
{
    // Another running program holds the store: nothing here can succeed until it ends.
    if (m_session.storeHeldElsewhere()) {
        VersionCheckState next = state();
        next.errorText = storeInUseMessage();
        // Makes onRetry ignore the event, as a new check could not get at the store either.
        next.canRetry = false;
        publish(std::move(next));
        showError();
        co_return;
    }
    add(CheckVersions{});
    co_return;
}

QCoro::Task<> VersionCheckBloc::onRetry(RetrySplash)
{
    if (state().status != SplashStatus::error || !state().canRetry)
        co_return;
    // The fresh state also clears the error status, so a second tap that arrives late is dropped
    // by the test above.
    publish(VersionCheckState{});
    add(CheckVersions{});
}

QCoro::Task<> VersionCheckBloc::onCheckVersions(CheckVersions)
{
    QPointer self(this);
    bool goOn = false;
    try {
        goOn = co_await runVersionCheck();
    } catch (const std::exception &error) {
        qWarning("version check failed: %s", error.what());
        // The holder may have gone while the check was waiting, so this test must come before
        // showError.
        if (!self || isClosed())
            co_return;
        showError();
        co_return;
    }
    if (!self || isClosed())
        co_return;
    if (goOn)
        add(PrepareLocalData{});
}

// True when the local data step follows. Dead ends publish the error themselves; a
// required update shows its sheet and ends here for good.
QCoro::Task<bool> VersionCheckBloc::runVersionCheck()
{
    QPointer self(this);
    // Set before anything else because prepareLocalData later reads the form structure from this
    // directory, even when no download took place.
    AppGlobals::setAssetsDirectory(prepareAssetFolder());
    AppPreferences preferences;
    const qint64 formVersion = readFormVersion(preferences);
    const qint64 assetsVersion = preferences.assetsVersion();
    const qint64 wallpapersVersion = preferences.wallpapersVersion();

    // Offline or unanswered, a start goes on with what it has, but a first start has
    // nothing to go on with.
    const auto goOnLocally = [&] {
        // The assets version alone decides: with 3 stored the start goes on offline, with 0 it
        // ends at the error panel.
        if (assetsVersion > 0)
            return true;
        showError();
        return false;
    };
    const bool online = co_await m_dependencies.internetAvailable();
    if (!self || isClosed())
        co_return false;
    if (!online)
        co_return goOnLocally();
    // A timeout or an empty answer falls back to the local data, but an exception from
    // checkVersions is rethrown here and ends in the error panel, even when local data exists.
    const auto info = co_await withinLimit(m_common.checkVersions(assetsVersion, formVersion, wallpapersVersion),
                                           kVersionCheckLimit);
    if (!self || isClosed())
        co_return false;
    if (!info)
        co_return goOnLocally();

    // Both archives follow the same order: the new version is written only after the archive has
    // been unpacked, so a failed download leaves the old number in place. A false result can also
    // mean that the holder is gone, hence the test before showError.
    if (info->structureVersion.offersUpdate()) {
        if (!co_await downloadWithTries(info->structureVersion, false)) {
            if (self && !isClosed())
                showError();
            co_return false;
        }
        // The stored cards stay until the new structure has been read whole: the local
        // data step sees the version differ and replaces them in one write.
        preferences.writeFormVersion(info->structureVersion.data->version.value_or(0));
    }
    if (info->assetsVersion.offersUpdate()) {
        if (!co_await downloadWithTries(info->assetsVersion, true)) {
            if (self && !isClosed())
                showError();
            co_return false;
        }
        preferences.writeAssetsVersion(info->assetsVersion.data->version.value_or(0));
    }
    if (!self || isClosed())
        co_return false;
    // A catalogue without walls throws from here, and onCheckVersions shows the error.
    if (info->wallpapersVersion.offersUpdate())
        updateWallpapers(m_session.store(), *info->wallpapersVersion.data);
    // Comes before migrateBuild, so a start that stops at the update sheet leaves the recorded
    // build untouched.
    if (info->appVersion.offersUpdate()) {
        updateSheet(info->appVersion, m_dependencies.sheetContext());
        co_return false;
    }
    migrateBuild(m_accounts);
    co_return true;
}

QCoro::Task<bool> VersionCheckBloc::downloadWithTries(const VersionEntry &entry, bool nested)
{
    QPointer self(this);
    // Reads entry.data without a test, so callers must have checked offersUpdate() first. A
    // missing address becomes an empty string.
    const QString url = entry.data->url.value_or(QString());
    // A named callback: g++ 12 destroys a lambda made inside a co_await expression twice.
    const ExtractionProgress progress = [self](qint64 total, qint64 current) {
        if (self && !self->isClosed())
            self->onProgress(total, current);
    };
    // The tries follow each other without a pause; two failures and then a success still give
    // true.
    for (int attempt = 0; attempt < kDownloadTries; ++attempt) {
        const bool done = co_await m_dependencies.downloadArchive(url, progress, nested);
        if (!self || isClosed())
            co_return false;
        if (done)
            co_return true;
    }
    co_return false;
}

QCoro::Task<> VersionCheckBloc::onPrepareLocalData(PrepareLocalData)
{
    QPointer self(this);
    std::optional<bool> reloaded;
    try {
        reloaded = co_await prepareLocalData();
    } catch (const std::exception &error) {
        qWarning("local data not prepared: %s", error.what());
    }
    if (!self || isClosed())
        co_return;
    if (!reloaded) {
        showError();
        co_return;
    }
    // The result has three cases: nothing means failure, true means the 7 s pause has already
    // passed and the route follows at once, false means nothing was loaded and ChooseRoute waits 3
    // s so that the logo can be seen.
    add(ChooseRoute{.wait = !*reloaded});
}

// Whether anything was loaded (so the animation has played its 7 s), or nothing when
// the provinces could not be received.
QCoro::Task<std::optional<bool>> VersionCheckBloc::prepareLocalData()
{
    QPointer self(this);
    VersionCheckState logo = state();
    logo.showLogo = true;
    logo.showPanel = false;
    publish(std::move(logo));

    bool reloaded = false;
    if (m_search.structureNeedsReload()) {
        publishAnimation();
        m_search.loadStructure(readTextFile(AppGlobals::assetsDirectory() + u"/db_structure/database.json"));
        m_search.restoreDefaultSettings();
        reloaded = true;
    }
    const auto settings = SettingsRepository(m_session).settings();
    AppGlobals::setAppSettings(settings);
    // Covers missing settings as well as a stored template without a target.
    if (!settings || !settings->fileItemTemplate.hasTarget())
        m_search.restoreDefaultSettings();

    bool ok = true;
    if (m_accounts.citiesMissing()) {
        // After a structure reload the animation is already showing, so it is published only once.
        if (!reloaded)
            publishAnimation();
        ok = co_await m_accounts.downloadProvinces();
        if (!self || isClosed())
            co_return std::nullopt;
        // Set even when the download failed, so the pause and the return to the still logo happen
        // before the failure is reported.
        reloaded = true;
    }
    // The pause is counted from the end of the loading, not from the start of the animation.
    if (reloaded)
        co_await kitSleep(kReloadWait);
    if (!self || isClosed())
        co_return std::nullopt;
    VersionCheckState still = state();
    still.animate = false;
    still.showAnimation = false;
    still.showLogo = true;
    publish(std::move(still));
    if (!ok)
        co_return std::nullopt;
    co_return reloaded;
}

QCoro::Task<> VersionCheckBloc::onChooseRoute(ChooseRoute event)
{
    QPointer self(this);
    if (event.wait)
        co_await kitSleep(kRouteWait);
    if (!self || isClosed())
        co_return;
    // Read after the wait, so the route follows the account as it is then. No account leads to
    // login, syncData equal to true leads home, and any other value leads to the cloud screen.
    const auto account = m_accounts.accessRights().accountOwner();
    VersionCheckState next = state();
    if (!account)
        next.status = SplashStatus::navigateToLogin;
    else if (account->syncData != true)
        next.status = SplashStatus::navigateToCloud;
    else
        next.status = SplashStatus::navigateToHome;
    publish(std::move(next));
}

} // namespace dv
