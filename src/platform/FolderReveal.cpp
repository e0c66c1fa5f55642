#include "FolderReveal.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#ifdef DV_PLATFORM_GUI
#include <QtGui/QDesktopServices>
#endif

namespace dv {

namespace {

bool systemReveal(const QString &folder)
{
#ifdef DV_PLATFORM_GUI
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#else
    Q_UNUSED(folder);
    return false;
#endif
}

FolderReveal::Launcher &revealLauncher()
{
    static FolderReveal::Launcher current = systemReveal;
    return current;
}

} // namespace

bool FolderReveal::reveal(const QString &path)
{
    // A text with a scheme ("file:", "http:") is an address, not a path of ours.
    if (path.isEmpty() || QUrl(path).scheme().size() > 1 || !QDir::isAbsolutePath(path)) {
        qWarning() << "folder reveal: not a local path:" << path;
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir()) {
        qWarning() << "folder reveal: no such folder:" << path;
        return false;
    }
    return revealLauncher()(QDir::cleanPath(info.absoluteFilePath()));
}

void FolderReveal::setLauncher(Launcher value)
{
    revealLauncher() = value ? std::move(value) : Launcher(systemReveal);
}

} // namespace dv
