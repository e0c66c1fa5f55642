#pragma once

#include "shell/splash/ArchiveExtraction.h"
#include "shell/splash/VersionInfo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>

namespace dv {

class AccountRepository;
class LocalStore;

// ".env" settings of the start-up downloads.
inline constexpr const char16_t *kEnvAssetArchivePassword = u"ASSET_ARCHIVE_PASSWORD";
// The name looked up by the internet test; the API server's host when not set.
inline constexpr const char16_t *kEnvInternetCheckHost = u"INTERNET_CHECK_HOST";

inline constexpr std::chrono::milliseconds kInternetTestLimit{3000};

// "<application support>/cache/assets", created with its parents; the screens load the
// downloaded pictures and animations from it (AppGlobals::assetsDirectory).
QString prepareAssetFolder();

// The connectivity service does not report a lost connection, and the service's own
// host name resolves within the limit. Never throws.
QCoro::Task<bool> internetAvailable(std::chrono::milliseconds limit = kInternetTestLimit);

// Downloads the archive at url into the media cache (resuming an earlier part) and
// unpacks it into the asset folder under the archive password. Progress runs over the
// bytes, then over the entries. True when both succeeded; never throws.
QCoro::Task<bool> downloadArchive(QString url, ExtractionProgress onProgress, bool nested = false);

// Replaces the stored wallpapers by the entry's catalogue and records its version.
// A catalogue without walls raises JsonTypeError after the old rows are gone and
// before the version is written, so the next start tries again.
void updateWallpapers(LocalStore &hub, const VersionData &data);

// Records this build; an installation older than build 210 downloads its data again.
void migrateBuild(AccountRepository &accounts);

} // namespace dv
