/*
 * Follows picked media from a form to the upload server. Most of the tests without a server pass
 * no upload service, so an upload that really starts shows up as kFailed, while the server tests
 * read back the requests recorded by a local server. attach() ties an item, a link and a tile
 * together; the upload functions work on the link, and a test reads the outcome from the shared
 * item, the result callback or the compressed files left in the temp folder. The server fixture
 * seeds its account and sets the base address before it builds the client and the service.
 */
#include "LocalServer.h"
#include "TestFolders.h"
#include "TestHelpers.h"

#include "common/desktop/AppGlobals.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUpload.h"
#include "common/messages/AppToast.h"
#include "platform/EnvConfig.h"
#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "server/RealtimeChannel.h"
#include "server/UploadService.h"

#include <QtCore/QDir>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace json = boost::json;

namespace dv {
namespace {

using dv::test::u8;

QString supportPath(const QString &name)
{
    return QDir(test::applicationSupportFolder()).filePath(name);
}

// Saves a real one-colour PNG, so that decoding and compressing it can succeed. A failed save
// marks the test as failed, but the path is returned all the same.
QString writePicture(const QString &name, QSize size = QSize(64, 48))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0x21, 0x96, 0xF3));
    const QString path = supportPath(name);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// Writes the bytes unchanged under any name, which lets a test pair a picture or video extension
// with contents that are neither. The file is closed when the function returns, so the data is on
// disk before the path is used.
QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = supportPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Each img_*.jpg in the temp folder is taken as the trace of one compressed picture. A folder that
// does not exist gives an empty list, so "nothing was compressed" holds without it.
QStringList compressedFiles()
{
    return QDir(supportPath(u8("temp"))).entryList({u8("img_*.jpg")}, QDir::Files);
}

// The file form's media section as the uploads see it.
class FakeMediaSection : public MediaUploadSection {
public:
    bool isUploading() const override { return uploading; }
    QList<MediaUploadLink> mediaLinks() const override { return links; }
    void uploadingFinished() override { ++finished; }

    bool uploading = true;
    QList<MediaUploadLink> links;
    // A count and not a flag, so that a test can tell a single report of the end from repeated
    // ones.
    int finished = 0;
};

// A picked item of the file form, with its tile and link.
struct Attached {
    MediaItemRef item;
    MediaUploadLink link;
    // Owned here alone: resetting it removes the tile while the item and the link live on. As the
    // last member it is also destroyed first.
    std::unique_ptr<MediaTile> tile;
};

// Builds the item, lets fill change it and only then creates the tile, so the tile starts from the
// finished item. The default null service makes an upload that starts fail.
Attached attach(std::function<void(MediaItem &)> fill, UploadService *uploads = nullptr)
{
    Attached attached;
    attached.item = std::make_shared<MediaItem>();
    attached.item->deletable = true;
    // The starting state tells the outcomes apart: an item nobody touched stays at kSending, one
    // whose upload was started without a service moves to kFailed.
    attached.item->uploadState = MediaItem::kSending;
    fill(*attached.item);
    attached.link = std::make_shared<MediaUploadController>(uploads);
    attached.tile = std::make_unique<MediaTile>(MediaTile::Options{attached.item, attached.link, 100});
    return attached;
}

TEST(PendingMediaUploads, StartsOnlyTheFormsItemsWithoutAnAddress)
{
    // Of the four items only a and c may start: b already has an address and d is marked as
    // uploading.
    FakeMediaSection section;
    std::vector<Attached> media;
    media.push_back(attach([](MediaItem &i) { i.localUrl = writePicture(u8("a.png")); }));
    media.push_back(attach([](MediaItem &i) {
        i.localUrl = writePicture(u8("b.png"));
        i.url = u8("https://cdn/b.jpg");
    }));
    media.push_back(attach([](MediaItem &i) {
        i.localUrl = writeBytes(u8("c.mp4"), QByteArray(100, 'v'));
        i.isImage = false;
    }));
    media.push_back(attach([](MediaItem &i) {
        i.localUrl = writePicture(u8("d.png"));
        i.uploading = true;
    }));
    // The section gets the links alone; the tiles stay owned by the media vector, which must
    // outlive the uploads.
    for (const auto &m : media)
        section.links.append(m.link);

    // Not uploading: nothing starts.
    section.uploading = false;
    QCoro::waitFor(startPendingMediaUploads(&section));
    EXPECT_TRUE(compressedFiles().isEmpty());
    EXPECT_EQ(media[0].item->uploadState, MediaItem::kSending);

    section.uploading = true;
    QCoro::waitFor(startPendingMediaUploads(&section));
    // Without an upload service each started upload fails at once.
    EXPECT_EQ(media[0].item->uploadState, MediaItem::kFailed);
    EXPECT_EQ(media[1].item->uploadState, MediaItem::kSending);
    EXPECT_EQ(media[2].item->uploadState, MediaItem::kFailed);
    EXPECT_EQ(media[3].item->uploadState, MediaItem::kSending);
    // Only the started picture was compressed; the video goes as it is.
    EXPECT_EQ(compressedFiles().size(), 1);
    // Item d is still uploading, so the form does not hear the end.
    EXPECT_EQ(section.finished, 0);
    // With d's flag cleared no item counts as uploading, so this pass has to report the end.
    // Putting a back to kSending undoes its earlier failure.
    media[3].item->uploading = false;
    media[0].item->uploadState = MediaItem::kSending;
    QCoro::waitFor(startPendingMediaUploads(&section));
    EXPECT_GT(section.finished, 0);
}

TEST(PendingMediaUploads, AGoneSectionStartsNothing)
{
    auto section = std::make_unique<FakeMediaSection>();
    auto picked = attach([](MediaItem &i) { i.localUrl = writePicture(u8("a.png")); });
    section->links.append(picked.link);
    // The task is created while the section exists and awaited after it is destroyed, so the
    // coroutine may not use the plain pointer once it resumes. A started upload would have left
    // kFailed behind, since there is no service.
    auto task = startPendingMediaUploads(section.get());
    section.reset();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(picked.item->uploadState, MediaItem::kSending);
    EXPECT_FALSE(picked.item->uploading);
}

TEST(UploadMediaItem, AnItemAlreadyUploadingReportsNothingNew)
{
    auto picked = attach([](MediaItem &i) {
        i.localUrl = writePicture(u8("a.png"));
        i.uploading = true;
    });
    std::vector<std::optional<QString>> results;
    // The callback is still called, once and with no address, so a caller waiting for an answer
    // gets one.
    QCoro::waitFor(uploadMediaItem(picked.link, [&](const std::optional<QString> &a) { results.push_back(a); }));
    EXPECT_EQ(results, std::vector<std::optional<QString>>{std::nullopt});
    EXPECT_TRUE(compressedFiles().isEmpty());
    // A link whose tile is gone does nothing at all.
    picked.tile.reset();
    // Clearing the flag leaves the missing tile as the only reason to do nothing. The results stay
    // at one entry, so here not even the callback runs.
    picked.item->uploading = false;
    QCoro::waitFor(uploadMediaItem(picked.link, [&](const std::optional<QString> &a) { results.push_back(a); }));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(picked.item->uploading);
}

// A picture whose header claims more pixels than may be decoded whole is not sent
// silently as a failure: the user is told why.
TEST(UploadMediaItem, APictureTooLargeToDecodeIsRefusedWithAMessage)
{
    QWidget window;
    // The message is looked up among this window's children, so the window has to be the root
    // navigator before the upload begins.
    window.resize(900, 600);
    AppGlobals::setMultiWindowMode(false);
    AppGlobals::setRootNavigator(&window);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImage(16, 16, QImage::Format_RGB32).save(&buffer, "BMP");
    // The bitmap really holds 16 by 16 pixels and only its header is changed, which keeps the file
    // tiny. The claimed size is 10001 x 10000 = 100,010,000 pixels, just above the 100 megapixels
    // named in the message.
    qToLittleEndian<qint32>(10001, bmp.data() + 18); // width and height of the info header
    qToLittleEndian<qint32>(10000, bmp.data() + 22);
    auto picked = attach([&](MediaItem &i) { i.localUrl = writeBytes(u8("huge.bmp"), bmp); });
    std::vector<std::optional<QString>> results;
    QCoro::waitFor(uploadMediaItem(picked.link, [&](const std::optional<QString> &a) { results.push_back(a); }));
    EXPECT_EQ(results, std::vector<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(picked.item->uploadState, MediaItem::kFailed);
    EXPECT_TRUE(compressedFiles().isEmpty());
    const auto toasts = window.findChildren<ToastEntry *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->toast().text, u8("این عکس بزرگ‌تر از ۱۰۰ مگاپیکسل است و فرستاده نمی‌شود"));
    EXPECT_EQ(toasts[0]->toast().kind, ToastStatus::error);
    // Both settings are global. The navigator points to a local window and is cleared before that
    // window goes out of scope.
    AppGlobals::setRootNavigator(nullptr);
    AppGlobals::setMultiWindowMode(true);
}

class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

class MediaUploadServerTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // The tokens seeded here are the same pair the upload service hands out below. A failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(server.seed(json::parse(
            R"({"accounts":[{"_id":"u1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}]})")));
        EnvConfig::instance().set(QString::fromUtf16(kEnvApiBaseUrl), server.baseUrl());
        client = std::make_unique<ApiClient>(nullptr, nullptr, &channel);
        uploads = std::make_unique<UploadService>(*client, [] {
            return TokenPair{u8("tok-1"), u8("ref-1")};
        });
    }
    void TearDown() override
    {
        // The service was built on *client, so it is released before the client.
        uploads.reset();
        client.reset();
        EnvConfig::instance().loadText(QString(), QString());
        LocalServerTest::TearDown();
    }

    // Copies the body of each recorded upload/start request, in the order of the server's record.
    // Tests index into the result, so that order matters.
    std::vector<json::object> starts() const
    {
        std::vector<json::object> found;
        for (const auto &entry : server.requests()) {
            const auto &request = entry.as_object();
            if (request.at("path") == "upload/start")
                found.push_back(request.at("body").as_object());
        }
        return found;
    }

    JoinedChannel channel;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<UploadService> uploads;
};

TEST_F(MediaUploadServerTest, TheFormsPendingMediaReachTheServer)
{
    FakeMediaSection section;
    std::vector<Attached> media;
    // One picture is large, at 1600 by 1200, and the next keeps the small default size; both are
    // expected to go out as JPEG.
    media.push_back(attach([](MediaItem &i) { i.localUrl = writePicture(u8("first.png"), QSize(1600, 1200)); },
                           uploads.get()));
    media.push_back(attach([](MediaItem &i) { i.localUrl = writePicture(u8("second.png")); }, uploads.get()));
    media.push_back(attach([](MediaItem &i) {
        i.localUrl = writeBytes(u8("clip.mp4"), QByteArray(6000, 'v'));
        i.isImage = false;
    }, uploads.get()));
    for (const auto &m : media)
        section.links.append(m.link);

    QCoro::waitFor(startPendingMediaUploads(&section));
    // The coroutine may return before the transfers are through, so the event loop runs until the
    // section hears the end. Three items must still give exactly one report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.finished > 0; }, 15000));
    EXPECT_EQ(section.finished, 1);
    for (const auto &m : media) {
        ASSERT_TRUE(m.item->url);
        EXPECT_TRUE(m.item->url->startsWith(u8("http")));
        EXPECT_EQ(m.item->uploadState, MediaItem::kSent);
        EXPECT_FALSE(m.item->uploading);
        EXPECT_EQ(m.tile->badge(), MediaTile::Badge::sent);
    }
    const auto sent = starts();
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> mimes;
    for (const auto &body : sent) {
        // These tiles were created without a type of their own, and 2 is what then goes out; the
        // next test passes 4 in the tile's options.
        EXPECT_EQ(body.at("type"), 2);
        mimes.push_back(std::string(body.at("mime").as_string()));
    }
    // Pictures go compressed, as JPEG; the video as it was picked.
    EXPECT_EQ(mimes, (std::vector<std::string>{"image/jpeg", "image/jpeg", "video/mp4"}));
    EXPECT_EQ(sent[2].at("size"), 6000);
    EXPECT_EQ(compressedFiles().size(), 2);
}

TEST_F(MediaUploadServerTest, ATilesKindAndBytesGoToTheServer)
{
    auto channelPicture = attach([](MediaItem &i) { i.bytes = QByteArray("not compressed, sent as is"); },
                                 uploads.get());
    // Item and link stay the same and only the options change. This has to happen before the
    // upload, because the 4 must arrive as the request's type.
    channelPicture.tile->setConfiguration({channelPicture.item, channelPicture.link, 100, {},
                                           MediaTile::Shape::circle, 4});
    std::vector<std::optional<QString>> results;
    QCoro::waitFor(uploadMediaItem(channelPicture.link, [&](const std::optional<QString> &a) { results.push_back(a); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 10000));
    ASSERT_TRUE(results[0]);
    const auto sent = starts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("type"), 4);
    // The literal has 26 characters and the byte array leaves out the terminating zero, so 26 is
    // both the announced size and the count the tile ends with.
    EXPECT_EQ(sent[0].at("size"), 26);
    EXPECT_EQ(channelPicture.tile->sentBytes(), 26);
}

TEST_F(MediaUploadServerTest, APictureThatCannotBeCompressedGoesAsItsBytes)
{
    // Neither file can be decoded as a picture. This item also carries 3000 bytes to fall back on,
    // while the next has nothing else to send.
    auto edited = attach([](MediaItem &i) {
        i.localUrl = writeBytes(u8("broken.png"), QByteArray("no picture in here"));
        i.bytes = QByteArray(3000, 'j');
    }, uploads.get());
    auto bare = attach([](MediaItem &i) { i.localUrl = writeBytes(u8("broken2.png"), QByteArray("nothing")); },
                       uploads.get());
    std::vector<std::optional<QString>> results;
    const MediaUploadResult record = [&](const std::optional<QString> &a) { results.push_back(a); };
    QCoro::waitFor(uploadMediaItem(edited.link, record));
    QCoro::waitFor(uploadMediaItem(bare.link, record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 10000));
    // The one without bytes fails at once; the other goes from its bytes.
    EXPECT_EQ(bare.item->uploadState, MediaItem::kFailed);
    // A result in the list does not say which item it belongs to, so the state of this one is
    // waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.item->uploadState == MediaItem::kSent; }, 10000));
    const auto sent = starts();
    // One request for two items shows that the item without bytes failed before it reached the
    // server.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("size"), 3000);
    EXPECT_EQ(sent[0].at("mime"), "image/jpeg");
}

} // namespace
} // namespace dv
