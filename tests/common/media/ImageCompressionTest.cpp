#include "TestFolders.h"

#include "common/media/ImageCompression.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <gtest/gtest.h>

#include <set>

using namespace dv;

namespace {

struct PlanCase {
    int width;
    int height;
    qint64 kilobytes;
    int band;
    std::optional<int> width_after;
};

const PlanCase kPlanCases[] = {
    {1200, 1600, 100, 1, std::nullopt},  // small enough as it is
    {1600, 1200, 400, 1, 1600},          // above the band's target: re-encoded at its own width
    {1599, 1200, 400, 1, 1600},          // an odd width is made even
    {3000, 4000, 3072, 2, 1500},
    {4000, 3000, 3072, 2, 2000},         // landscape: the long side sets the width
    {3000, 4000, 100, 2, std::nullopt},  // below the target of about 145 KB
    {6000, 8000, 2048, 3, 1500},
    {12000, 12000, 200, 4, 1333},        // k = 9, target raised to 100 KB
    {12000, 12000, 90, 4, std::nullopt},
    {1080, 1920, 200, 6, 1080},          // 9:16 exactly belongs to the narrow bands
    {1000, 1800, 300, 6, 1000},
    {1000, 1800, 99, 6, std::nullopt},
    {600, 1200, 5000, 5, std::nullopt},  // narrow and short: always kept
    {13, 7, 1, 5, std::nullopt},
    {500, 2000, 200, 7, 500},
    {500, 2000, 50, 7, std::nullopt},
    {2000, 500, 200, 7, 2000},
    {2000, 20000, 900, 7, 1000},         // k = ceil(20000 / 12800) = 2
};

TEST(ImageCompressionPlan, BandsAndWidths)
{
    for (const auto &c : kPlanCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.kilobytes << " KB");
        const auto plan = planCompression(QSize(c.width, c.height), c.kilobytes * 1024);
        EXPECT_EQ(plan.band, c.band);
        EXPECT_EQ(plan.width, c.width_after);
    }
}

// Two halves, red above and blue below, with noise so that the JPEG is large.
QImage halves(int width, int height, int noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool top = y < height / 2;
        for (int x = 0; x < width; ++x) {
            const int n = noise ? static_cast<int>(random->bounded(noise)) : 0;
            line[x] = top ? qRgb(220 - n, n, n) : qRgb(n, n, 220 - n);
        }
    }
    return image;
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// An EXIF block right after the start marker that holds only an orientation.
QByteArray withOrientation(QByteArray jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    const char entry[] = {0, 1,                   // one entry
                          0x01, 0x12, 0, 3, 0, 0, 0, 1, // orientation, SHORT, count 1
                          0, static_cast<char>(orientation), 0, 0,
                          0, 0, 0, 0};            // no next directory
    tiff.append(entry, sizeof entry);
    QByteArray segment("Exif\0\0", 6);
    segment += tiff;
    QByteArray app1("\xFF\xE1", 2);
    const quint16 length = qToBigEndian<quint16>(static_cast<quint16>(segment.size() + 2));
    app1.append(reinterpret_cast<const char *>(&length), 2);
    app1 += segment;
    jpeg.insert(2, app1);
    return jpeg;
}

// What the encoder wrote: the first step of the luminance table (13 at quality
// 60) and the sampling factors of the components (0x11 each for 4:4:4).
struct JpegHeader {
    int firstLuminanceStep = -1;
    std::vector<int> sampling;
};

JpegHeader jpegHeader(const QByteArray &bytes)
{
    JpegHeader header;
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && static_cast<quint8>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<quint8>(bytes[at + 1]);
        const int length = static_cast<quint8>(bytes[at + 2]) << 8 | static_cast<quint8>(bytes[at + 3]);
        const qsizetype body = at + 4;
        if (marker == 0xDB && header.firstLuminanceStep < 0 && (static_cast<quint8>(bytes[body]) & 0x0F) == 0)
            header.firstLuminanceStep = static_cast<quint8>(bytes[body + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            const int components = static_cast<quint8>(bytes[body + 5]);
            for (int i = 0; i < components; ++i)
                header.sampling.push_back(static_cast<quint8>(bytes[body + 6 + i * 3 + 1]));
            break;
        }
        at += 2 + length;
    }
    return header;
}

class ImageCompressionTest : public testing::Test {
protected:
    QString folder = dv::test::applicationSupportFolder();
    QString outputFolder = folder + u"/temp";

    void SetUp() override { QDir().mkpath(outputFolder); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QImage read(const QString &path, QByteArray *format = nullptr)
    {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        if (format)
            *format = reader.format();
        return reader.read();
    }
};

TEST_F(ImageCompressionTest, WritesAJpegOfASmallPictureAtItsOwnSize)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    halves(1200, 1600, 0).save(&buffer, "PNG");
    const auto output = compressImageForUpload({write(QStringLiteral("small.png"), png), outputFolder});
    ASSERT_TRUE(output);
    EXPECT_EQ(QFileInfo(*output).absolutePath(), QFileInfo(outputFolder).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^img_\\d{13}(_\\d+)?\\.jpg$")).match(QFileInfo(*output).fileName()).hasMatch());
    QByteArray format;
    EXPECT_EQ(read(*output, &format).size(), QSize(1200, 1600));
    EXPECT_EQ(format, "jpeg");
    QFile written(*output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const JpegHeader header = jpegHeader(written.readAll());
    EXPECT_EQ(header.firstLuminanceStep, 13);
    EXPECT_EQ(header.sampling, (std::vector<int>{0x11, 0x11, 0x11}));
}

// A camera's portrait photo is stored sideways with an orientation of 6 (turn
// a quarter clockwise). The result must stand upright, without the tag, and be
// measured upright: portrait, so the short side sets the width.
TEST_F(ImageCompressionTest, TurnsPicturesUprightWhetherScaledOrNot)
{
    struct Case {
        const char *name;
        QSize stored;
        int noise;
        int quality;
        QSize expected;
    };
    const Case cases[] = {
        {"kept", {400, 200}, 0, 90, {200, 400}},
        {"scaled", {2000, 1700}, 120, 95, {850, 1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = withOrientation(jpegBytes(halves(c.stored.width(), c.stored.height(), c.noise), c.quality), 6);
        const QString input = write(QString::fromLatin1(c.name) + u".jpg", bytes);
        ASSERT_EQ(QImageReader(input).transformation(), QImageIOHandler::TransformationRotate90);
        const auto output = compressImageForUpload({input, outputFolder});
        ASSERT_TRUE(output);
        const QImage result = read(*output);
        ASSERT_EQ(result.size(), c.expected);
        EXPECT_EQ(QImageReader(*output).transformation(), QImageIOHandler::TransformationNone);
        // The stored top (red) is on the right once upright.
        const QColor left = result.pixelColor(result.width() / 10, result.height() / 2);
        const QColor right = result.pixelColor(result.width() * 9 / 10, result.height() / 2);
        EXPECT_GT(left.blue(), left.red());
        EXPECT_GT(right.red(), right.blue());
    }
}

// The largest bands hold pictures whose full decode is larger than Qt lets a
// reader allocate; here the limit is lowered instead of making such a picture.
TEST_F(ImageCompressionTest, ScalesPicturesTooLargeToDecodeWhole)
{
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(8);
    const QString input = write(QStringLiteral("large.jpg"), jpegBytes(halves(2400, 1800, 120), 95));
    const auto output = compressImageForUpload({input, outputFolder});
    QImageReader::setAllocationLimit(limit);
    ASSERT_TRUE(output);
    EXPECT_EQ(read(*output).size(), QSize(1200, 900));
}

TEST_F(ImageCompressionTest, GivesNothingForAFileThatIsNoPicture)
{
    const QString input = write(QStringLiteral("notes.jpg"), QByteArrayLiteral("not a picture at all"));
    EXPECT_FALSE(compressImageForUpload({input, outputFolder}));
    EXPECT_TRUE(QDir(outputFolder).isEmpty());
}

TEST_F(ImageCompressionTest, CompressionsAtTheSameTimeWriteFilesOfTheirOwn)
{
    const QString input = write(QStringLiteral("tiny.jpg"), jpegBytes(halves(40, 30, 0), 90));
    QList<QFuture<std::optional<QString>>> runs;
    for (int i = 0; i < 8; ++i)
        runs << QtConcurrent::run([&] { return compressImageForUpload({input, outputFolder}); });
    std::set<QString> paths;
    for (auto &run : runs) {
        const auto path = run.result();
        ASSERT_TRUE(path);
        paths.insert(*path);
        EXPECT_EQ(read(*path).size(), QSize(40, 30));
    }
    EXPECT_EQ(paths.size(), 8u);
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files).size(), 8);
}

TEST_F(ImageCompressionTest, WriteJpegReplacesTheFile)
{
    const QString path = write(QStringLiteral("out.jpg"), QByteArray(100000, 'x'));
    ASSERT_TRUE(writeJpeg(path, halves(20, 10, 0)));
    EXPECT_EQ(read(path).size(), QSize(20, 10));
    EXPECT_LT(QFileInfo(path).size(), 100000);
}

} // namespace
