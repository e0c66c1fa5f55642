#include "FileOpener.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#ifdef DV_PLATFORM_GUI
#include <QtGui/QDesktopServices>
#endif

namespace dv {

namespace {

bool systemOpen(const QUrl &file)
{
#ifdef DV_PLATFORM_GUI
    return QDesktopServices::openUrl(file);
#else
    Q_UNUSED(file);
    return false;
#endif
}

FileOpener::Launcher &openLauncher()
{
    static FileOpener::Launcher current = systemOpen;
    return current;
}

} // namespace

bool FileOpener::open(const QString &path)
{
    // A text with a scheme ("file:", "http:") is an address, not a path of ours.
    if (path.isEmpty() || QUrl(path).scheme().size() > 1 || !QDir::isAbsolutePath(path)) {
        qWarning() << "file opener: not a local path:" << path;
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        qWarning() << "file opener: no such file:" << path;
        return false;
    }
    return openLauncher()(QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath())));
}

void FileOpener::setLauncher(Launcher value)
{
    openLauncher() = value ? std::move(value) : Launcher(systemOpen);
}

} // namespace dv
