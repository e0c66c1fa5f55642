/*
 * Replaces the running program by a newer one: an archive is downloaded, compared with its digest
 * and left to a separate updater process. downloadAndRunUpdate turns the download's callbacks into
 * one wait on a Latch, and finishDesktopUpdate acts on the outcome it returns. updateSheet is a
 * route of its own that only offers an address to open.
 */
#include "DesktopUpdater.h"

#include "common/dialogs/Sheets.h"
#include "common/icons/AppIcon.h"
#include "common/media/MediaCache.h"
#include "common/messages/AppToast.h"
#include "platform/KnownFolders.h"
#include "platform/UrlOpener.h"
#include "shell/splash/Latch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QWidget>

#include <memory>

namespace dv {

namespace {

bool matchesDigest(const QString &path, const QString &sha256)
{
    QFile file(path);
    // An empty digest and an unreadable file both count as a mismatch, so the caller deletes the
    // download.
    if (sha256.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    // toHex writes lower case, so the expected digest is trimmed and lowered first: " 9F" is
    // compared as "9f".
    return hash.result().toHex() == sha256.trimmed().toLower().toLatin1();
}

} // namespace

void updateSheet(const VersionEntry &appVersion, QWidget *context)
{
    if (!context || !context->isVisible())
        return;
    MessageSheet sheet;
    sheet.title = QStringLiteral("دراونل 7.0.0 منتشر شد!");
    sheet.message = QStringLiteral("لطفا برنامه را به آخرین نسخه ارتقا دهید.");
    sheet.firstLabel = QStringLiteral("دریافت");
    sheet.firstIcon = AppIcon::mdi(QStringLiteral("download"));
    sheet.dismissible = false;
    const QString url = appVersion.data && appVersion.data->url ? *appVersion.data->url : QString();
    sheet.firstAction = [url] { UrlOpener::open(url); };
    MessageSheetRoute::present(std::move(sheet), context);
}

QString updateArchivePath()
{
    return KnownFolders::temporary() + u"/dravonel/latest_downloaded_app.zip";
}

QString updaterProgramPath()
{
    return QCoreApplication::applicationDirPath() + u"/updater/dravonel_updater";
}

bool runUpdater(const ProcessStarter &start)
{
    const QString program = updaterProgramPath();
    const QStringList arguments{QStringLiteral("p1")};
    // A given starter takes the place of QProcess entirely. The default start is detached because
    // the updater has to outlive this process.
    if (start)
        return start(program, arguments);
    return QProcess::startDetached(program, arguments);
}

QCoro::Task<UpdateOutcome> downloadAndRunUpdate(QString url, QString sha256, QWidget *context, ProcessStarter start)
{
    // The context is tested before the first wait and not touched again, so it may be deleted
    // while the download runs.
    if (!context)
        co_return UpdateOutcome::noContext;
    const QString path = updateArchivePath();
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    struct Download {
        Latch done;
        QString file;
    };
    // Shared with both callbacks, so it stays valid however late one of them is called. Both open
    // the latch but only success sets file, which is why an empty file after the wait means
    // failure.
    auto download = std::make_shared<Download>();
    MediaCache::Options options;
    options.folder = folder;
    options.onError = [download](const QString &) { download->done.open(); };
    MediaCache().download(
        QFileInfo(path).fileName(), true,
        [download](const QString &file) {
            download->file = file;
            download->done.open();
        },
        url, std::move(options));
    co_await download->done.wait();
    if (download->file.isEmpty())
        co_return UpdateOutcome::downloadFailed;
    if (!matchesDigest(download->file, sha256)) {
        QFile::remove(download->file);
        co_return UpdateOutcome::digestMismatch;
    }
    co_return runUpdater(start) ? UpdateOutcome::started : UpdateOutcome::updaterMissing;
}

void finishDesktopUpdate(UpdateOutcome outcome)
{
    // exit only asks the event loop to end, so control still returns from here to the caller.
    if (outcome == UpdateOutcome::started)
        QCoreApplication::exit(0);
    else if (outcome == UpdateOutcome::updaterMissing)
        showToast(QStringLiteral("برنامه به\u200cروزرسانی اجرا نشد. لطفا نسخه جدید را دستی نصب کنید."), true);
}

} // namespace dv
