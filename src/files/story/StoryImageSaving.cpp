/*
 * Turns a widget into a PNG on disk with a copy for the user, and answers where pictures go and
 * whether the window is maximised. A save runs captureStoryArea, then saveStoryImage, then
 * copyToDownloadsFolder, and each takes the result of the step before; failure travels as a null
 * image or an empty optional. Two function-local statics hold process-wide overrides that, once
 * set, replace the real window and the system folders.
 */
#include "files/story/StoryImageSaving.h"

#include "platform/FolderReveal.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <chrono>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

StoryWindowService::Handler &windowHandler()
{
    static StoryWindowService::Handler handler;
    return handler;
}

std::function<StoryImageFolders()> &foldersProvider()
{
    static std::function<StoryImageFolders()> provider;
    return provider;
}

// Added here for the Downloads copy alone: saveStoryImage takes its folder as given, so its caller
// passes a path that already ends in the subfolder.
const QString kSubfolder = u"dravonel"_s;

} // namespace

bool StoryWindowService::isMaximized(QWidget *context)
{
    // The two functions of the handler are tested separately, so a handler that sets one leaves
    // the other to the real window. Without a context the answer is false.
    if (windowHandler().isMaximized)
        return windowHandler().isMaximized();
    return context && context->window()->isMaximized();
}

void StoryWindowService::maximize(QWidget *context)
{
    if (windowHandler().maximize) {
        windowHandler().maximize();
        return;
    }
    if (context)
        context->window()->showMaximized();
}

void StoryWindowService::setHandler(Handler handler) { windowHandler() = std::move(handler); }

StoryImageFolders StoryImageFolders::current()
{
    // A provider's result is returned as it is, without the empty-path check below.
    if (foldersProvider())
        return foldersProvider()();
    // The system may know no Downloads folder: then the Documents copy is the only one.
    StoryImageFolders folders{KnownFolders::documents(), std::nullopt};
    if (const QString downloads = KnownFolders::downloads(); !downloads.isEmpty())
        folders.downloads = downloads;
    return folders;
}

void StoryImageFolders::setProvider(std::function<StoryImageFolders()> provider)
{
    foldersProvider() = std::move(provider);
}

QImage captureStoryArea(QWidget *area, double pixelRatio)
{
    if (!area || area->width() <= 0 || area->height() <= 0 || pixelRatio <= 0)
        return QImage();
    // Products can land just above a whole number: 700 * 1.1 is slightly more than 770 in doubles,
    // and a plain ceil would give 771. Taking off 1e-9 keeps 770, while 333 * 1.25 = 416.25 still
    // becomes 417.
    const QSize pixels(int(std::ceil(area->width() * pixelRatio - 1e-9)), int(std::ceil(area->height() * pixelRatio - 1e-9)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage starts with undefined pixels, and DrawChildren leaves out the area's own
    // background, so bare spots stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    area->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

qint64 currentMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString storyImageFileName(const QString &folder, qint64 microseconds)
{
    const QDir dir(folder);
    QString name = QString::number(microseconds) + u".png"_s;
    // With 1700000000000000.png taken, 1700000000000001.png is tried next.
    while (dir.exists(name))
        name = QString::number(++microseconds) + u".png"_s;
    return name;
}

std::optional<QString> saveStoryImage(const QImage &image, const QString &folder)
{
    if (image.isNull() || folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const QString path = folder + u'/' + storyImageFileName(folder, currentMicroseconds());
    // QSaveFile writes to a temporary file until commit(), so a failed encode leaves no partial
    // picture under this name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        return std::nullopt;
    return path;
}

std::optional<QString> copyToDownloadsFolder(const QString &path, const QString &downloadsFolder)
{
    const QString folder = downloadsFolder + u'/' + kSubfolder;
    if (downloadsFolder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    // "C:\a\17.png" gives "17.png"; without a slash lastIndexOf returns -1 and mid(0) keeps the
    // whole string.
    const QString target = folder + u'/' + normalised.mid(normalised.lastIndexOf(u'/') + 1);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return std::nullopt;
    return target;
}

QString containingFolderOf(const QString &path)
{
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    const qsizetype slash = normalised.lastIndexOf(u'/');
    return slash < 0 ? QString() : normalised.left(slash);
}

bool openContainingFolder(const QString &path) { return revealLocalFolder(containingFolderOf(path)); }

} // namespace dv
