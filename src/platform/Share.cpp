/*
 * Passes local files to a replaceable handler. The default one copies their absolute paths to the
 * clipboard, one to a line, and opens the folder of the first; built without DV_PLATFORM_GUI, it
 * answers unavailable.
 */
#include "Share.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#ifdef DV_PLATFORM_GUI
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#endif

namespace dv {

namespace {

ShareResult revealAndCopy(const std::vector<SharedFile> &files)
{
#ifdef DV_PLATFORM_GUI
    QStringList paths;
    for (const auto &file : files)
        paths << QDir::toNativeSeparators(QFileInfo(file.path).absoluteFilePath());
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(paths.join(u'\n'));
    // front() needs a non-empty list, which share() makes sure of before it calls a handler. The
    // result tells only whether the folder opened, not whether the paths were copied.
    const QString folder = QFileInfo(files.front().path).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ? ShareResult::success : ShareResult::unavailable;
#else
    Q_UNUSED(files);
    return ShareResult::unavailable;
#endif
}

Share::Handler &handler()
{
    static Share::Handler current = revealAndCopy;
    return current;
}

} // namespace

void Share::setHandler(Handler value)
{
    // Calling an empty std::function would throw, so the default takes its place.
    handler() = value ? std::move(value) : Handler(revealAndCopy);
}

ShareResult Share::share(const std::vector<SharedFile> &files)
{
    if (files.empty()) {
        qWarning() << "share: nothing to share";
        return ShareResult::unavailable;
    }
    return handler()(files);
}

QCoro::Task<ShareResult> shareFiles(std::vector<SharedFile> files)
{
    co_return Share::share(files);
}

} // namespace dv
