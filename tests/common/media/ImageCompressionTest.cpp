#include "PeakMemory.h"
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

#include <zlib.h>

#include <cstring>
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

QByteArray savedAs(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

// An RGB PNG of one colour (RGBA when the colour is not opaque), written straight through
// zlib: Qt's writer takes seconds over a large picture. In each pass (one, or Adam7's seven
// when interlaced) rows after the first repeat it: the "up" filter and only zeros.
// With `claimOnly` a single row is written: enough for a reader to read the header.
// A depth of 16 repeats each byte of the colour in both bytes of its sample.
QByteArray plainRgbPng(QSize size, QRgb colour, bool interlaced, bool claimOnly = false, int depth = 8)
{
    const bool alpha = qAlpha(colour) != 255;
    const int samples = alpha ? 4 : 3;
    const int bytesPerSample = depth / 8;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = char(depth); // bits a sample
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    header[12] = interlaced ? 1 : 0;
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    z_stream zip{};
    deflateInit2(&zip, 1, Z_DEFLATED, 15, 9, Z_RLE);
    QByteArray idat;
    char out[65536];
    const auto feed = [&](const QByteArray &row, int flush) {
        zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        zip.avail_in = uInt(row.size());
        int status = Z_OK;
        do {
            zip.next_out = reinterpret_cast<Bytef *>(out);
            zip.avail_out = sizeof out;
            status = deflate(&zip, flush);
            idat.append(out, qsizetype(sizeof out - zip.avail_out));
        } while (zip.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    for (const Pass &pass : passes) {
        const int width = (size.width() - pass.x0 + pass.dx - 1) / pass.dx;
        const int height = claimOnly ? 1 : (size.height() - pass.y0 + pass.dy - 1) / pass.dy;
        const int pixelBytes = samples * bytesPerSample;
        QByteArray first(1 + qsizetype(pixelBytes) * width, '\0');
        const int values[] = {qRed(colour), qGreen(colour), qBlue(colour), qAlpha(colour)};
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < samples; ++c) {
                for (int b = 0; b < bytesPerSample; ++b)
                    first[1 + qsizetype(pixelBytes) * x + c * bytesPerSample + b] = char(values[c]);
            }
        }
        QByteArray same(first.size(), '\0');
        same[0] = 2;
        for (int y = 0; y < height; ++y)
            feed(y == 0 ? first : same, Z_NO_FLUSH);
        if (claimOnly)
            break;
    }
    feed({}, Z_FINISH);
    deflateEnd(&zip);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat) + pngChunk("IEND", {});
}

// A small file whose header claims a size: all a reader looks at before it decodes.
QByteArray claimingSize(const char *format, QSize claimed)
{
    if (qstrcmp(format, "PNG") == 0)
        return plainRgbPng(claimed, qRgb(40, 120, 200), false, true);
    if (qstrcmp(format, "PNG16") == 0)
        return plainRgbPng(claimed, qRgb(40, 120, 200), false, true, 16);
    QByteArray bytes = savedAs(halves(16, 16, 0), format);
    if (qstrcmp(format, "BMP") == 0) {
        qToLittleEndian<qint32>(claimed.width(), bytes.data() + 18);
        qToLittleEndian<qint32>(claimed.height(), bytes.data() + 22);
    } else {
        const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        qToBigEndian<quint16>(quint16(claimed.height()), bytes.data() + frame + 5);
        qToBigEndian<quint16>(quint16(claimed.width()), bytes.data() + frame + 7);
    }
    return bytes;
}

// Above Qt's own limit for one decode, below the bound taken here: an interlaced
// PNG cannot be decoded straight at a smaller size, so its 8000 px square is
// decoded whole before it is scaled to the width of its band.
TEST_F(ImageCompressionTest, DecodesLargePicturesWholeWhenTheyMust)
{
    const int qtLimit = QImageReader::allocationLimit();
    ASSERT_GT(qint64(8000) * 8000 * 4, qint64(qtLimit) * 1024 * 1024);
    const QString input = write(QStringLiteral("large.png"), plainRgbPng(QSize(8000, 8000), qRgb(40, 120, 200), true));
    const CompressionPlan plan = planCompression(QSize(8000, 8000), QFileInfo(input).size());
    EXPECT_EQ(plan.band, 3);
    EXPECT_EQ(plan.width, 2000);
    const CompressionResult result = compressPictureForUpload({input, outputFolder});
    ASSERT_TRUE(result.path);
    EXPECT_TRUE(result.refusal.isEmpty());
    const QImage output = read(*result.path);
    EXPECT_EQ(output.size(), QSize(2000, 2000));
    EXPECT_NEAR(output.pixelColor(1000, 1999).blue(), 200, 3);
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit) << "Qt's own limit is back for other readers";
}

// The same in every format a picked picture comes in, with Qt's limit lowered
// instead of making large pictures: each is decoded whole at its own size.
TEST_F(ImageCompressionTest, DecodesWholeAboveQtsLimitInEveryFormat)
{
    const QImage picture = halves(1200, 1000, 0);
    const std::pair<const char *, QByteArray> cases[] = {
        {"jpeg", jpegBytes(picture, 90)},
        {"png", savedAs(picture, "PNG")},
        {"png", plainRgbPng(QSize(1200, 1000), qRgb(40, 120, 200), true)},
        {"bmp", savedAs(picture, "BMP")},
        {"tiff", savedAs(picture, "TIFF")},
        {"webp", savedAs(picture, "WEBP")},
    };
    std::vector<std::optional<QString>> outputs;
    const int qtLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(2); // below the 4.8 MB of one decode
    for (const auto &[format, bytes] : cases) {
        const QString input = write(QStringLiteral("picture%1.").arg(outputs.size()) + QString::fromLatin1(format), bytes);
        EXPECT_EQ(QImageReader(input).format(), QByteArray(format));
        outputs.push_back(compressImageForUpload({input, outputFolder}));
        EXPECT_EQ(QImageReader::allocationLimit(), 2);
    }
    QImageReader::setAllocationLimit(qtLimit);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].first << " " << i);
        ASSERT_TRUE(outputs[i]);
        EXPECT_EQ(read(*outputs[i]).size(), QSize(1200, 1000));
    }
}

// Pictures that would have to be decoded whole above the bound are refused with
// a message for the user, before anything is decoded or written.
TEST_F(ImageCompressionTest, RefusesPicturesTooLargeToDecodeWhole)
{
    struct Case {
        const char *format;
        QSize claimed;
    };
    const Case cases[] = {
        {"PNG", {20000, 20000}},
        {"BMP", {10001, 10000}},
        {"JPEG", {12000, 12000}}, // a small file: kept at its size, so decoded whole
        {"PNG16", {12000, 12000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const QString extension = QString::fromLatin1(c.format).toLower().remove(QStringLiteral("16"));
        const QString input = write(u"huge." + extension, claimingSize(c.format, c.claimed));
        ASSERT_EQ(QImageReader(input).size(), c.claimed);
        const CompressionResult result = compressPictureForUpload({input, outputFolder});
        EXPECT_FALSE(result.path);
        EXPECT_EQ(result.refusal, QStringLiteral("این عکس بزرگ‌تر از ۱۰۰ مگاپیکسل است و فرستاده نمی‌شود"));
        EXPECT_TRUE(QDir(outputFolder).isEmpty());
    }
}

// The megapixel bound is read from the header whatever the picture: an 8-bit PNG that
// could be decoded straight at a smaller size is refused as its 16-bit twin is.
TEST_F(ImageCompressionTest, TheBoundHoldsAlsoForPicturesThatDecodeScaled)
{
    const QString input = write(QStringLiteral("wide.png"), plainRgbPng(QSize(12000, 12000), qRgb(40, 120, 200), false));
    ASSERT_TRUE(planCompression(QSize(12000, 12000), QFileInfo(input).size()).width) << "scaled, were it taken";
    const CompressionResult result = compressPictureForUpload({input, outputFolder});
    EXPECT_FALSE(result.path);
    EXPECT_EQ(result.refusal, QStringLiteral("این عکس بزرگ‌تر از ۱۰۰ مگاپیکسل است و فرستاده نمی‌شود"));
    EXPECT_TRUE(QDir(outputFolder).isEmpty());
}

// A PNG of 16 bits a channel is read at 8 bits and scaled as its rows come: the memory
// it takes stays near that of the 2000 px picture it becomes, not of 8000 px at 8 bytes.
TEST_F(ImageCompressionTest, SixteenBitPicturesAreScaledWithBoundedMemory)
{
    const QString input = write(QStringLiteral("deep.png"), plainRgbPng(QSize(8000, 8000), qRgb(40, 120, 200), false, false, 16));
    QImageReader probe(input);
    ASSERT_EQ(probe.imageFormat(), QImage::Format_RGBX64);
    const CompressionPlan plan = planCompression(QSize(8000, 8000), QFileInfo(input).size());
    ASSERT_EQ(plan.width, 2000);
    const bool measured = dv::test::resetPeakMemory();
    const qint64 before = dv::test::statusKiB("VmRSS:");
    const CompressionResult result = compressPictureForUpload({input, outputFolder});
    const qint64 peak = dv::test::statusKiB("VmHWM:");
    ASSERT_TRUE(result.path);
    const QImage output = read(*result.path);
    EXPECT_EQ(output.size(), QSize(2000, 2000));
    EXPECT_NEAR(output.pixelColor(1000, 1999).red(), 40, 3);
    EXPECT_NEAR(output.pixelColor(1000, 1999).blue(), 200, 3);
    // The 2000 px picture is 16 MB; Qt's whole decode held 1 GB.
    if (measured && before > 0 && peak > 0) {
        EXPECT_LT(peak - before, 64 * 1024) << "KiB held above the start";
    }
}

// The same road for every kind of 16-bit PNG: kept at its size or scaled, transparent
// parts on white, interlaced or not, a width a pixel wider than the picture.
TEST_F(ImageCompressionTest, SixteenBitPicturesOfEveryKind)
{
    struct Case {
        const char *name;
        QSize size;
        QRgb colour;
        bool interlaced;
        QSize expected;
        QRgb seen;
    };
    const Case cases[] = {
        {"small, kept", {300, 200}, qRgb(40, 120, 200), false, {300, 200}, qRgb(40, 120, 200)},
        {"half transparent", {300, 200}, qRgba(255, 0, 0, 128), false, {300, 200}, qRgb(255, 127, 127)},
        {"interlaced, scaled", {6000, 4000}, qRgb(10, 200, 90), true, {1500, 1000}, qRgb(10, 200, 90)},
        {"scaled", {6000, 4000}, qRgb(10, 200, 90), false, {1500, 1000}, qRgb(10, 200, 90)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = plainRgbPng(c.size, c.colour, c.interlaced, false, 16);
        // A file large enough that the plan scales it where its band does.
        if (c.size.width() > 1000)
            bytes.append(QByteArray(3 * 1024 * 1024 - bytes.size(), '\0'));
        const QString input = write(QStringLiteral("deep-%1.png").arg(c.size.width()), bytes);
        ASSERT_TRUE(QImageReader(input).imageFormat() == QImage::Format_RGBX64
                    || QImageReader(input).imageFormat() == QImage::Format_RGBA64);
        const auto output = compressImageForUpload({input, outputFolder});
        ASSERT_TRUE(output);
        const QImage picture = read(*output);
        EXPECT_EQ(picture.size(), c.expected);
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_NEAR(middle.red(), qRed(c.seen), 4);
        EXPECT_NEAR(middle.green(), qGreen(c.seen), 4);
        EXPECT_NEAR(middle.blue(), qBlue(c.seen), 4);
    }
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

// JPEG has no transparency: transparent parts come out as on a white page, both
// from a compressed file and from a picture given to writeJpeg, which keeps it.
TEST_F(ImageCompressionTest, TransparentPartsBecomeWhite)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, 128));
    const QString written = folder + u"/given.jpg";
    ASSERT_TRUE(writeJpeg(written, picture));
    EXPECT_EQ(picture.pixel(0, 0), qRgba(0, 0, 0, 0)) << "the caller's picture is left as it was";
    const auto compressed = compressImageForUpload({write(QStringLiteral("clear.png"), savedAs(picture, "PNG")), outputFolder});
    ASSERT_TRUE(compressed);
    for (const QString &path : {written, *compressed}) {
        SCOPED_TRACE(path.toStdString());
        const QImage output = read(path);
        const QColor clear = output.pixelColor(5, 10);
        const QColor half = output.pixelColor(35, 10);
        EXPECT_GE(std::min({clear.red(), clear.green(), clear.blue()}), 250);
        EXPECT_GE(half.red(), 250);
        EXPECT_NEAR(half.green(), 127, 4);
        EXPECT_NEAR(half.blue(), 127, 4);
    }
}

TEST_F(ImageCompressionTest, WriteJpegReplacesTheFile)
{
    const QString path = write(QStringLiteral("out.jpg"), QByteArray(100000, 'x'));
    ASSERT_TRUE(writeJpeg(path, halves(20, 10, 0)));
    EXPECT_EQ(read(path).size(), QSize(20, 10));
    EXPECT_LT(QFileInfo(path).size(), 100000);
}

} // namespace
