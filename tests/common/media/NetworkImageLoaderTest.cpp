#include "MediaTestSupport.h"
#include "TestFolders.h"
#include "TestHelpers.h"
#include "TestPictures.h"
#include "TestClock.h"

#include "common/media/MediaAddress.h"
#include "common/media/NetworkImageLoader.h"
#include "platform/EnvConfig.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace dv;
using dv::test::encoded;
using dv::test::fileContent;
using dv::test::jpegTurnedByExif;
using dv::test::quadrantColours;
using dv::test::quadrants;

namespace {

using dv::test::kPatience;

const ImageSize kCover40{QSize(40, 40), Qt::KeepAspectRatioByExpanding};
const ImageSize kContain40{QSize(40, 40), Qt::KeepAspectRatio};

// What one caller of the loader heard.
struct Answer {
    std::optional<QImage> image;
    bool heard() const { return image.has_value(); }
    NetworkImageLoader::Done done()
    {
        return [this](const QImage &picture) { image = picture; };
    }
};

// The media host of the configuration while it lives.
class MediaHostForTest {
public:
    explicit MediaHostForTest(const QString &base)
    {
        EnvConfig::instance().set(QString::fromUtf16(kEnvMediaBaseUrl), base);
    }
    ~MediaHostForTest() { EnvConfig::instance().loadText(QString(), QString()); }
};

class NetworkImageLoaderTest : public test::MediaServerTest {
protected:
    // 400 × 300, served from the local server as a JPEG.
    QString servePicture(const QString &name)
    {
        served = encoded(quadrants(400, 300), "jpeg");
        setFile(name, {{"base64", served.toBase64().toStdString()}});
        return mediaAddress(name);
    }
    static bool waitFor(const Answer &answer)
    {
        return QTest::qWaitFor([&] { return answer.heard(); }, kPatience);
    }
    size_t requestsFor(const QString &name) const
    {
        size_t count = 0;
        for (const auto &request : mediaRequests())
            count += request.at("path").as_string() == "/media/" + name.toStdString();
        return count;
    }

    NetworkImageLoader loader;
    QObject context;
    QByteArray served;
};

TEST_F(NetworkImageLoaderTest, APictureComesAtTheDrawnSizeAndIsCachedWholeOnDisk)
{
    const QString address = servePicture(QStringLiteral("a.jpg"));
    Answer first;
    int downloads = 0;
    const auto downloading = [&] { ++downloads; };
    loader.load(QUrl(address), kCover40, &context, first.done(), downloading);
    // Never inside the call: the caller's widget may not be ready for it yet.
    EXPECT_FALSE(first.heard());
    ASSERT_TRUE(waitFor(first));
    EXPECT_EQ(first.image->size(), QSize(53, 40));
    EXPECT_EQ(quadrantColours(*first.image), QStringLiteral("RGBY"));
    // The disk keeps what the server sent; memory keeps the small picture and counts its bytes.
    EXPECT_EQ(fileContent(NetworkImageLoader::cacheFilePath(QUrl(address))), served);
    EXPECT_EQ(loader.memoryCost(), first.image->sizeInBytes());
    EXPECT_EQ(downloads, 1);

    Answer again;
    loader.load(QUrl(address), kCover40, &context, again.done());
    EXPECT_FALSE(again.heard());
    ASSERT_TRUE(waitFor(again));
    EXPECT_EQ(again.image->size(), QSize(53, 40));

    // Another size is decoded from the disk cache, also once memory is cleared.
    loader.clearMemory();
    Answer other;
    loader.load(QUrl(address), kContain40, &context, other.done(), downloading);
    ASSERT_TRUE(waitFor(other));
    EXPECT_EQ(other.image->size(), QSize(40, 30));
    // Only the network is a download worth showing.
    EXPECT_EQ(downloads, 1);
    Answer whole;
    loader.load(QUrl(address), ImageSize::whole(), &context, whole.done());
    ASSERT_TRUE(waitFor(whole));
    EXPECT_EQ(whole.image->size(), QSize(400, 300));
    EXPECT_EQ(requestsFor(QStringLiteral("a.jpg")), 1u);
}

TEST_F(NetworkImageLoaderTest, OverlappingCallersShareOneRequestAndAGoneCallerHearsNothing)
{
    const QString address = servePicture(QStringLiteral("b.jpg"));
    Answer a, b, c, gone;
    auto goneContext = std::make_unique<QObject>();
    loader.load(QUrl(address), kCover40, &context, a.done());
    loader.load(QUrl(address), kCover40, &context, b.done());
    loader.load(QUrl(address), kContain40, goneContext.get(), gone.done());
    loader.load(QUrl(address), kContain40, &context, c.done());
    goneContext.reset();
    ASSERT_TRUE(waitFor(a) && waitFor(b) && waitFor(c));
    EXPECT_EQ(a.image->size(), QSize(53, 40));
    EXPECT_EQ(b.image->size(), QSize(53, 40));
    EXPECT_EQ(c.image->size(), QSize(40, 30));
    loader.waitForWorkers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gone.heard());
    EXPECT_EQ(requestsFor(QStringLiteral("b.jpg")), 1u);
}

TEST_F(NetworkImageLoaderTest, WhatIsNoPictureAnswersNullAndIsNotCached)
{
    setMedia({{"files", boost::json::object{{"missing.jpg", {{"status", 404}}}, {"noise.jpg", {{"size", 5000}}}}}});
    // A text without a scheme is a key of the media host: here the test's server, which
    // answers it with bytes that are no picture.
    const MediaHostForTest host(mediaAddress(QString()));
    const QString cases[] = {
        mediaAddress(QStringLiteral("missing.jpg")),
        mediaAddress(QStringLiteral("noise.jpg")),
        QStringLiteral("file:///etc/hosts"),
        QStringLiteral("/etc/hosts"),
        QStringLiteral("notaurl"),
        QStringLiteral("../v1/auth/refresh"),
    };
    for (const QString &address : cases) {
        SCOPED_TRACE(address.toStdString());
        Answer answer;
        loader.load(QUrl(address), kCover40, &context, answer.done());
        ASSERT_TRUE(waitFor(answer));
        EXPECT_TRUE(answer.image->isNull());
        EXPECT_FALSE(QFile::exists(NetworkImageLoader::cacheFilePath(QUrl(address))));
    }
    EXPECT_EQ(loader.memoryCost(), 0);
}

// A download that fails is sent again after the retry delay of the loader's clock, three
// tries in all; a picture that comes on a later try is as good as one on the first.
TEST_F(NetworkImageLoaderTest, AFailedDownloadIsTriedThreeTimesTheDelayApart)
{
    struct Case {
        const char *name;
        int failures;
        bool loaded;
    };
    const Case cases[] = {
        {"once.jpg", 1, true},
        {"twice.jpg", 2, true},
        {"always.jpg", 5, false},
    };
    test::TestClock clock;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QByteArray picture = encoded(quadrants(80, 60), "png");
        setFile(name, {{"base64", picture.toBase64().toStdString()}, {"failGets", c.failures}});
        Answer answer;
        loader.load(QUrl(mediaAddress(name)), kCover40, &context, answer.done());
        // Time moves only here: the tries after the first wait for the clock.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                clock.advance(test::TestClock::kFrameMs);
                return answer.heard();
            },
            kPatience));
        ASSERT_TRUE(waitFor(answer));
        EXPECT_EQ(!answer.image->isNull(), c.loaded);
        EXPECT_EQ(requestsFor(name), size_t(std::min(c.failures + 1, NetworkImageLoader::kTries)));
    }
}

TEST_F(NetworkImageLoaderTest, AFileComesUprightAtTheSizeAndAnewOnceRewritten)
{
    const QString path = QDir(test::applicationSupportFolder()).filePath(QStringLiteral("picked.jpg"));
    // Stored 200 × 100, upright 100 × 200: covering 50 × 50 takes 50 × 100.
    test::writeFile(path, jpegTurnedByExif(quadrants(200, 100)));
    Answer turned;
    loader.loadFile(path, {QSize(50, 50), Qt::KeepAspectRatioByExpanding}, &context, turned.done());
    ASSERT_TRUE(waitFor(turned));
    EXPECT_EQ(turned.image->size(), QSize(50, 100));
    EXPECT_EQ(quadrantColours(*turned.image).left(2), QStringLiteral("BR"));

    // Written anew with another picture: the memory cache does not answer with the old one.
    test::writeFile(path, encoded(quadrants(80, 40), "png"));
    Answer rewritten;
    loader.loadFile(path, {QSize(50, 50), Qt::KeepAspectRatioByExpanding}, &context, rewritten.done());
    ASSERT_TRUE(waitFor(rewritten));
    EXPECT_EQ(rewritten.image->size(), QSize(80, 40));

    Answer missing;
    loader.loadFile(path + u".gone", kCover40, &context, missing.done());
    ASSERT_TRUE(waitFor(missing));
    EXPECT_TRUE(missing.image->isNull());
}

} // namespace

// The server names its media by keys under the media host: a key loads from wherever the
// host is now, and its disk copy is that of the address it stands for there.
TEST_F(NetworkImageLoaderTest, AMediaKeyLoadsFromTheMediaHostOfTheConfiguration)
{
    servePicture(QStringLiteral("demo/k.jpg"));
    for (const QString &base : {mediaAddress(QString()), mediaAddress(QString()).chopped(1)}) {
        SCOPED_TRACE(base.toStdString());
        const MediaHostForTest host(base);
        loader.clearMemory();
        Answer answer;
        loader.load(QUrl(QStringLiteral("demo/k.jpg")), kCover40, &context, answer.done());
        ASSERT_TRUE(waitFor(answer));
        EXPECT_EQ(answer.image->size(), QSize(53, 40));
        EXPECT_EQ(NetworkImageLoader::cacheFilePath(QUrl(QStringLiteral("demo/k.jpg"))),
                  NetworkImageLoader::cacheFilePath(QUrl(mediaAddress(QStringLiteral("demo/k.jpg")))));
    }
    EXPECT_EQ(requestsFor(QStringLiteral("demo/k.jpg")), 1u) << "the second host's copy is the disk's";
}

TEST(MediaAddress, KeysAreReadUnderTheMediaHostAndOnlyWebAddressesBesideThem)
{
    EnvConfig::instance().set(QString::fromUtf16(kEnvMediaBaseUrl), QStringLiteral("http://127.0.0.1:4100/media"));
    struct Case {
        const char *text;
        const char *address; // empty: not served from the web
        bool key;
    };
    const Case cases[] = {
        {"demo/house-1.png", "http://127.0.0.1:4100/media/demo/house-1.png", true},
        {"acc-1/file-1.jpg?v=2", "http://127.0.0.1:4100/media/acc-1/file-1.jpg?v=2", true},
        {"http://127.0.0.1:9/media/a.png", "http://127.0.0.1:9/media/a.png", false},
        {"HTTPS://cdn.example/a.png", "https://cdn.example/a.png", false},
        {"../v1/auth/refresh", "", true},
        {"/home/user/a.png", "", false},
        {"//elsewhere.example/a.png", "", false},
        {"file:///etc/hosts", "", false},
        {"C:/pictures/a.png", "", false},
        {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(remoteMediaUrl(text).toString(), QString::fromUtf8(c.address));
        EXPECT_EQ(isRemoteMedia(text), *c.address != 0);
        EXPECT_EQ(isMediaKey(text), c.key);
    }
    EnvConfig::instance().loadText(QString(), QString());
}
