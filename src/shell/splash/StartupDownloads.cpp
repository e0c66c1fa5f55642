/*
 * Does the network and migration work of a start: it tests for a connection, fetches and unpacks
 * archives, replaces the stored wallpapers and records the build number. Both coroutines turn
 * callbacks into an awaited result in the same way: the callbacks share a state with a Latch, fill
 * it and open the latch, and the coroutine reads the state after the wait. A failed look-up,
 * download or extraction comes back as false, while updateWallpapers reports a bad catalogue by
 * throwing.
 */
#include "StartupDownloads.h"

#include "common/clock/KitTimer.h"
#include "common/media/MediaCache.h"
#include "platform/AppPreferences.h"
#include "platform/EnvConfig.h"
#include "platform/KnownFolders.h"
#include "repositories/AccountRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/WallpaperRepository.h"
#include "server/JsonFields.h"
#include "shell/splash/Latch.h"
#include "store/entities/Wallpapers.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInformation>

#include <memory>

namespace dv {

namespace {

// Builds from 210 on keep their data; older ones stored it in a form that must be
// downloaded again.
constexpr qint64 kFirstCompatibleBuild = 210;

QString internetCheckHost()
{
    // A base URL written without a scheme has no host for QUrl, so the result can be empty;
    // internetAvailable takes that as offline.
    const auto &env = EnvConfig::instance();
    const QString host = env.value(QString::fromUtf16(kEnvInternetCheckHost));
    if (!host.isEmpty())
        return host;
    return QUrl(env.value(QString::fromUtf16(kEnvApiBaseUrl), QString::fromUtf16(kDefaultApiBaseUrl))).host();
}

bool reportsNoConnection()
{
    // Without a backend the state is unknown, and the look-up decides.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    const auto *information = QNetworkInformation::instance();
    // Only Disconnected ends the test early; an unknown or merely local reachability still leads
    // to the host look-up.
    return information && information->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace

QString prepareAssetFolder()
{
    const QString folder = KnownFolders::applicationSupport() + u"/cache/assets";
    QDir().mkpath(folder);
    return folder;
}

QCoro::Task<bool> internetAvailable(std::chrono::milliseconds limit)
{
    if (reportsNoConnection())
        co_return false;
    const QString host = internetCheckHost();
    if (host.isEmpty())
        co_return false;
    struct LookUp {
        Latch done;
        bool found = false;
    };
    // The look-up and the timer race to open the latch. Both hold the state by shared pointer, so
    // the later one still finds it alive after the coroutine has returned. When the timer comes
    // first, found still has its initial false.
    auto lookUp = std::make_shared<LookUp>();
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [lookUp](const QHostInfo &info) {
        const auto addresses = info.addresses();
        lookUp->found = info.error() == QHostInfo::NoError && !addresses.isEmpty() && !addresses.first().isNull();
        lookUp->done.open();
    });
    KitTimer::singleShot(int(limit.count()), QCoreApplication::instance(), [lookUp] { lookUp->done.open(); });
    co_await lookUp->done.wait();
    co_return lookUp->found;
}

QCoro::Task<bool> downloadArchive(QString url, ExtractionProgress onProgress, bool nested)
{
    struct Download {
        Latch done;
        QString file;
        bool failed = false;
    };
    auto download = std::make_shared<Download>();
    MediaCache::Options options;
    options.onError = [download](const QString &message) {
        qWarning("start-up download failed: %s", qPrintable(message));
        download->failed = true;
        download->done.open();
    };
    // The cache reports the received bytes first, the callback expects the total first: (30, 100)
    // is passed on as (100, 30). The lambda keeps its own copy of onProgress because the original
    // is moved into extractArchive below.
    options.onProgress = [onProgress](qint64 received, qint64 total, double) {
        if (onProgress)
            onProgress(total, received);
    };
    MediaCache().download(
        cacheFileNameOf(url), true,
        [download](const QString &file) {
            download->file = file;
            // An empty file name counts as a failed download, even without an error message.
            download->failed = file.isEmpty();
            download->done.open();
        },
        url, std::move(options));
    co_await download->done.wait();
    if (download->failed)
        co_return false;
    const QByteArray password = EnvConfig::instance().value(QString::fromUtf16(kEnvAssetArchivePassword)).toUtf8();
    const auto failure = co_await extractArchive(download->file, password, nested, prepareAssetFolder(), std::move(onProgress));
    if (failure)
        qWarning("start-up archive not unpacked: %s", qPrintable(*failure));
    co_return !failure;
}

void updateWallpapers(LocalStore &hub, const VersionData &data)
{
    auto wallpapers = ServiceLocator::get<WallpaperRepository>(hub);
    wallpapers->box<Wallpapers>().removeAll();
    // A list that is present but empty is no error: the table stays empty and the version is still
    // recorded.
    if (!data.walls)
        throw JsonTypeError("the wallpaper catalogue holds no walls");
    std::vector<Wallpapers> rows;
    rows.reserve(data.walls->size());
    for (const auto &item : *data.walls) {
        Wallpapers row;
        row.name = item.name;
        row.type = item.type;
        row.width = item.width;
        row.height = item.height;
        row.active = item.active;
        rows.push_back(std::move(row));
    }
    wallpapers->putMany(rows);
    AppPreferences().setWallpapersVersion(data.version.value_or(0));
}

void migrateBuild(AccountRepository &accounts)
{
    AppPreferences preferences;
    // Must be read before setAppBuild replaces it. A stored 209 requests the full download, 210
    // does not, and -1 skips the request too.
    const qint64 stored = preferences.appBuild();
    if (stored != -1 && stored < kFirstCompatibleBuild)
        accounts.requestFullDownload();
    preferences.setAppBuild();
}

} // namespace dv
