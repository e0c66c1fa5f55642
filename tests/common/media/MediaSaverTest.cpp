/*
 * Checks how media addresses turn into cache paths and extensions, and how cached media is then
 * saved or shared. The tests start no server: they put bytes where the image or video cache would
 * hold them and run the save or share coroutine to its end. Results are read from the target
 * folder, from the toasts in the fixture's window and from the files handed to a replaced share
 * handler.
 */
#include "TestHelpers.h"

#include "common/media/MediaCache.h"
#include "common/media/MediaSaver.h"
#include "common/messages/AppToast.h"
#include "platform/KnownFolders.h"
#include "platform/Share.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace dv;

namespace {

using dv::test::u8;

TEST(MediaPaths, FileExtension)
{
    // The cut is made at the last dot and keeps the case, so "archive.tar.gz" gives ".gz" and
    // "photo.JPG" gives ".JPG".
    const std::pair<const char *, const char *> cases[] = {
        {"archive.tar.gz", ".gz"},
        {"photo.JPG", ".JPG"},
        {"https://h/video", ""},
        {"https://cdn.host/video", ".host/video"}, // a host's dot counts when no later one follows
        {"noext", ""},
    };
    for (const auto &[path, extension] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fileExtension(u8(path)), u8(extension));
    }
}

TEST(MediaPaths, IsImagePathInAnyCase)
{
    // Only the final extension decides, so "a.jpg.mp4" is not a picture.
    const std::pair<const char *, bool> cases[] = {
        {"/x/photo.JPG", true}, {"a.jpeg", true}, {"a.png", true}, {"a.Gif", true}, {"a.bmp", true},
        {"a.HEIC", true},       {"a.heif", true}, {"video.mp4", false}, {"no-dot", false}, {"a.jpg.mp4", false},
    };
    for (const auto &[path, image] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(isImagePath(u8(path)), image);
    }
}

TEST(MediaPaths, ImageCacheKeyIsTheMd5OfTheAddress)
{
    const QString address = QStringLiteral("https://media.example/p/photo.png");
    EXPECT_EQ(imageCacheKey(address),
              QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex()));
    // The cached picture is stored under the bare key without an extension, so a saved or shared
    // copy has to get its extension some other way.
    EXPECT_EQ(cachedImagePathOf(address), KnownFolders::temporary() + u"/cacheimage/" + imageCacheKey(address));
}

// A real picture, so that its type can be told from the bytes. Tests compare files with a fresh
// call, which relies on the encoding being the same each time.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Supplies a shown window as the parent for toasts and records share calls instead of passing them
// to the platform.
class MediaSaverTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        window.show();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Share::setHandler([this](const std::vector<SharedFile> &files) {
            shared.push_back(files);
            return ShareResult::success;
        });
    }
    void TearDown() override { Share::setHandler({}); }

    static void put(const QString &path, const QByteArray &bytes)
    {
        // QFile does not create missing folders, and opening for writing would fail without this.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file reads as empty, so comparing with non-empty bytes also proves that the file
    // exists.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Collected from the toast entries that are children of the window at this moment, not from a
    // log of past ones.
    QStringList toasts() const
    {
        QStringList texts;
        for (const auto *entry : window.findChildren<ToastEntry *>())
            texts << entry->toast().text;
        return texts;
    }
    // Blocks until the coroutine has finished, so files and toasts can be checked right after it.
    void save(const QString &address) { QCoro::waitFor(copyToDownloads(address, &window)); }
    // Also empty when the folder does not exist, which lets tests check that nothing was saved.
    QStringList savedFiles() const { return QDir(savedMediaFolder()).entryList(QDir::Files); }

    QWidget window;
    // One inner list for each call of the share handler, in order.
    std::vector<std::vector<SharedFile>> shared;
};

// Both texts are compared in full, so a changed wording in the program has to be changed here as
// well.
const QString kPictureToast = QStringLiteral("تصویر فایل در پوشه Downloads ذخیره شد.");
const QString kVideoToast = QStringLiteral("ویدئو در پوشه Downloads ذخیره شد.");

TEST_F(MediaSaverTest, SavesAShownPictureOnceAndSaysSoEachTime)
{
    const QString address = QStringLiteral("https://media.example/p/photo.png");
    put(cachedImagePathOf(address), pngBytes());
    save(address);
    const QString target = savedMediaFolder() + u'/' + imageCacheKey(address) + u".png";
    EXPECT_EQ(contentOf(target), pngBytes());

    // The cached copy changes after the first save. The second save must leave the saved file as
    // it was and still show its toast.
    put(cachedImagePathOf(address), QByteArrayLiteral("changed since"));
    save(address);
    EXPECT_EQ(contentOf(target), pngBytes());
    EXPECT_EQ(toasts(), (QStringList{kPictureToast, kPictureToast}));
}

// Pictures whose address has another extension than the three common ones, or
// none, are still pictures when the image loader holds them.
TEST_F(MediaSaverTest, SavesPicturesByTheirRealType)
{
    // An image extension in the address wins and keeps its case, even for "moving.gif", whose
    // bytes are PNG here. The two avatar addresses have none, so ".png" comes from the content.
    // They differ only in the query, which is part of the key, so each gets its own file.
    const std::pair<const char *, const char *> cases[] = {
        {"https://media.example/p/CAMERA.JPG", ".JPG"},
        {"https://media.example/p/moving.gif", ".gif"},
        {"https://media.example/p/avatar", ".png"},
        {"https://media.example/p/avatar?size=2", ".png"},
    };
    for (const auto &[address, extension] : cases) {
        SCOPED_TRACE(address);
        put(cachedImagePathOf(u8(address)), pngBytes());
        save(u8(address));
        EXPECT_EQ(contentOf(savedMediaFolder() + u'/' + imageCacheKey(u8(address)) + u8(extension)), pngBytes());
    }
    EXPECT_EQ(toasts().count(kPictureToast), 4);
}

TEST_F(MediaSaverTest, SavesACompleteVideoCopyUnderItsKey)
{
    // Cutting the second address at its last dot would give ".example/v/clip-without-dot", whose
    // slashes would lead into another folder. Such an ending must be dropped, leaving the bare key
    // as the name.
    const std::pair<const char *, const char *> cases[] = {
        {"https://media.example/v/clip.mp4", ".mp4"},
        {"https://media.example/v/clip-without-dot", ""},
        {"https://media.example/v/abc.com/x?y=1", ""},
    };
    for (const auto &[address, extension] : cases) {
        SCOPED_TRACE(address);
        put(cachedVideoPathOf(u8(address)), QByteArrayLiteral("video bytes"));
        save(u8(address));
        EXPECT_EQ(contentOf(savedMediaFolder() + u'/' + imageCacheKey(u8(address)) + u8(extension)),
                  QByteArrayLiteral("video bytes"));
    }
    EXPECT_EQ(toasts().count(kVideoToast), 3);
    // Names are built from the key, so three addresses give three files and none overwrites
    // another.
    EXPECT_EQ(savedFiles().size(), 3);
}

TEST_F(MediaSaverTest, SavesNothingWithoutACompleteCopy)
{
    const QString video = QStringLiteral("https://media.example/v/half.mp4");
    // Only the partial path is filled, and a half-finished video must not pass for a complete
    // copy.
    put(partialPathOf(cachedVideoPathOf(video)), QByteArrayLiteral("the first half"));
    save(video);
    save(QStringLiteral("https://media.example/p/never-shown.jpg"));
    EXPECT_TRUE(savedFiles().isEmpty());
    // With nothing to save there is no message either, so no toast may claim a success.
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(MediaSaverTest, SharesACopyOfAPictureAndTheVideoItself)
{
    const QString picture = QStringLiteral("https://media.example/p/photo.PNG");
    const QString video = QStringLiteral("https://media.example/v/clip.mp4");
    put(cachedImagePathOf(picture), pngBytes());
    put(cachedVideoPathOf(video), QByteArrayLiteral("video bytes"));
    QCoro::waitFor(shareMediaAddress(picture));
    QCoro::waitFor(shareMediaAddress(video));
    // This video has no cached copy, so it must not reach the handler, and the count below stays
    // at two.
    QCoro::waitFor(shareMediaAddress(QStringLiteral("https://media.example/v/not-copied.mp4")));

    ASSERT_EQ(shared.size(), 2u);
    ASSERT_EQ(shared[0].size(), 1u);
    // The cached picture has no extension, so a copy named with the key and ".PNG" is shared
    // instead. The video goes out from its cache path directly.
    EXPECT_EQ(shared[0][0].path, sharedMediaFolder() + u'/' + imageCacheKey(picture) + u".PNG");
    EXPECT_EQ(shared[0][0].mimeType, u"image/png");
    EXPECT_EQ(contentOf(shared[0][0].path), pngBytes());
    EXPECT_EQ(shared[1][0].path, cachedVideoPathOf(video));
    EXPECT_EQ(shared[1][0].mimeType, u"video/mp4");
}

TEST_F(MediaSaverTest, SharingNothingIsRefused)
{
    // The handler would answer success, so this result shows that an empty list is turned away
    // before reaching it.
    EXPECT_EQ(QCoro::waitFor(shareFiles({})), ShareResult::unavailable);
    EXPECT_TRUE(shared.empty());
}

} // namespace
