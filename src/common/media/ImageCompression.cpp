#include "ImageCompression.h"

#include "common/media/DeepPngReader.h"
#include "common/media/FullColourJpeg.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

constexpr int kJpegQuality = 60;

struct Thumbnail {
    double divisor = 1;
    double area = 1;   // the reference area the target is scaled by
    double weight = 0; // KB of a picture of the reference area
    double floor = 0;  // the smallest target, KB
};

std::optional<int> widthWhenLarger(double kb, double shortSide, double longSide, bool landscape, const Thumbnail &t)
{
    const double s = shortSide / t.divisor;
    const double l = longSide / t.divisor;
    const double target = std::max(t.floor, s * l / t.area * t.weight);
    if (kb < target)
        return std::nullopt;
    return std::max(1, static_cast<int>(landscape ? l : s));
}

// Reserves a fresh "img_<ms>.jpg" by creating it, so that two compressions in
// the same millisecond never write the same file.
QString reserveOutputPath(const QString &folder)
{
    const QString stem = folder + u"/img_" + QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int n = 0; n < 1000; ++n) {
        const QString path = n == 0 ? QString(stem + u".jpg") : QString(stem + u'_' + QString::number(n) + u".jpg");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists())
            return {}; // the folder is missing or cannot be written
    }
    return {};
}

// Transparent parts become white, as they look on a page. In place: a picture of
// a hundred megapixels leaves no room for a second copy.
void flattenOnWhite(QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return;
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int white = 255 - qAlpha(line[x]);
            line[x] = qRgb(qRed(line[x]) + white, qGreen(line[x]) + white, qBlue(line[x]) + white);
        }
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
}

// Qt's readers refuse to allocate more than a set limit for one picture (128 MB),
// far below a whole decode of the largest pictures taken here. The limit is
// process-wide, so it is raised only while such a decode runs and put back after
// the last one.
class AllocationAllowance {
public:
    explicit AllocationAllowance(int megabytes)
    {
        QMutexLocker lock(&s_mutex);
        if (s_holders++ == 0)
            s_saved = QImageReader::allocationLimit();
        const int current = QImageReader::allocationLimit();
        if (current > 0 && current < megabytes)
            QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationAllowance()
    {
        QMutexLocker lock(&s_mutex);
        if (--s_holders == 0)
            QImageReader::setAllocationLimit(s_saved);
    }
    // Whether a decode of this many megabytes needs more than the limit of the moment.
    static bool wouldRaise(int megabytes)
    {
        QMutexLocker lock(&s_mutex);
        const int current = QImageReader::allocationLimit();
        return current > 0 && current < megabytes;
    }
    AllocationAllowance(const AllocationAllowance &) = delete;
    AllocationAllowance &operator=(const AllocationAllowance &) = delete;

private:
    static inline QMutex s_mutex;
    static inline int s_holders = 0;
    static inline int s_saved = 0;
};

// The megabytes a whole decode of the picture takes, in the format its reader decodes to.
int decodedMegabytes(const QImageReader &reader, QSize size)
{
    const QImage::Format format = reader.imageFormat();
    // Unknown ahead: room for the widest format a reader gives (16 bits a channel).
    const qint64 bits = format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytes = qint64(size.width()) * size.height() * bits / 8;
    return static_cast<int>(bytes / (1024 * 1024)) + 1;
}

bool turnsSideways(const QImageReader &reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// The picture's size as seen, from its header; invalid when the header gives none.
QSize uprightSizeOf(const QImageReader &reader)
{
    const QSize stored = reader.size();
    return turnsSideways(reader) ? stored.transposed() : stored;
}

// The decoder scales before it turns the picture upright.
QSize storedScaledSize(const QImageReader &reader, QSize upright, int width)
{
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(upright.height()) * width / upright.width())));
    const QSize scaled(width, height);
    return turnsSideways(reader) ? scaled.transposed() : scaled;
}

// Reads the picture upright, at the plan's width when it has one.
QImage decodeUprightFile(const QString &path, QSize upright, const CompressionPlan &plan, bool allowWhole)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (plan.width)
        reader.setScaledSize(storedScaledSize(reader, upright, *plan.width));
    std::optional<AllocationAllowance> allowance;
    if (allowWhole)
        allowance.emplace(decodedMegabytes(reader, upright));
    return reader.read();
}

// Qt decodes these whole at 16 bits a channel, whatever size is asked for.
bool isDeepPng(const QImageReader &reader)
{
    if (reader.format() != "png")
        return false;
    switch (reader.imageFormat()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return false;
    }
}

// As Qt's reader turns a picture upright.
QImage turnedUpright(QImage picture, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return picture;
    if (turn == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    picture = picture.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                               turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        picture = picture.transformed(QTransform().rotate(90));
    return picture;
}

// A deep PNG read at 8 bits and scaled as its rows come, at the plan's width when it has one.
QImage decodeDeepPng(const QString &path, const QImageReader &reader, QSize upright, const CompressionPlan &plan)
{
    const QSize stored = plan.width ? storedScaledSize(reader, upright, *plan.width)
                                    : (turnsSideways(reader) ? upright.transposed() : upright);
    QImage picture = readPngScaledAt8Bits(path, stored);
    if (picture.isNull())
        return {};
    // Only a width a pixel wider than the picture's is left to scale here.
    if (picture.size() != stored)
        picture = picture.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return turnedUpright(std::move(picture), reader.transformation());
}

} // namespace

CompressionPlan planCompression(QSize upright, qint64 fileBytes)
{
    const int w = upright.width();
    const int h = upright.height();
    const double longSide = std::max(w, h);
    const double shortSide = std::min(w, h);
    const double ratio = longSide > 0 ? shortSide / longSide : 1;
    const bool landscape = w > h;
    const double kb = static_cast<double>(fileBytes) / 1024.0;
    const auto scaled = [&](const Thumbnail &t) { return widthWhenLarger(kb, shortSide, longSide, landscape, t); };
    const double wholeK = std::floor(longSide / 1280);

    if (ratio > 0.5625) {
        if (longSide < 1664) {
            const double target = std::max(60.0, shortSide * longSide / 2768896 * 150);
            if (kb < 150 || kb < target)
                return {1, std::nullopt};
            return {1, w % 2 ? w + 1 : w};
        }
        if (longSide < 4990)
            return {2, scaled({2, 6225025, 300, 60})};
        if (longSide < 10240)
            return {3, scaled({4, 6553600, 300, 100})};
        return {4, scaled({wholeK, 6553600, 300, 100})};
    }
    if (ratio >= 0.5) {
        if (longSide < 1280)
            return {5, std::nullopt};
        return {6, scaled({wholeK, 3686400, 200, 100})};
    }
    const double reach = 1280 / ratio;
    return {7, scaled({std::ceil(longSide / reach), reach * 1280, 500, 100})};
}

CompressionResult compressPictureForUpload(const ImageCompressionRequest &request)
{
    const qint64 fileBytes = QFileInfo(request.imagePath).size();
    QImageReader reader(request.imagePath);
    // Upright before measuring, so that a turned photo is banded and scaled by
    // the sides it is seen with, whichever way it is written.
    reader.setAutoTransform(true);
    QImage picture;
    CompressionPlan plan;
    if (const QSize upright = uprightSizeOf(reader); upright.isValid()) {
        // From the header, for every kind and depth of picture, before anything is decoded.
        if (qint64(upright.width()) * upright.height() > kLargestWholePicture)
            return {std::nullopt, QStringLiteral("این عکس بزرگ‌تر از ۱۰۰ مگاپیکسل است و فرستاده نمی‌شود")};
        plan = planCompression(upright, fileBytes);
        if (isDeepPng(reader)) {
            picture = decodeDeepPng(request.imagePath, reader, upright, plan);
        } else {
            // Within Qt's own limit first: most readers (JPEG, plain PNG) decode
            // straight at a smaller size, at any size of the picture. Others, and a
            // picture kept at its size, need the whole picture in memory, which is
            // allowed up to the bound.
            picture = decodeUprightFile(request.imagePath, upright, plan, false);
            if (picture.isNull() && AllocationAllowance::wouldRaise(decodedMegabytes(reader, upright)))
                picture = decodeUprightFile(request.imagePath, upright, plan, true);
        }
    } else {
        picture = reader.read();
        plan = planCompression(picture.size(), fileBytes);
        if (plan.width && !picture.isNull())
            picture = picture.scaledToWidth(*plan.width, Qt::SmoothTransformation);
    }
    if (picture.isNull())
        return {};
    const QString path = reserveOutputPath(request.outputFolder);
    if (path.isEmpty())
        return {};
    flattenOnWhite(picture); // here, where it is no copy: writeJpeg's caller keeps its picture
    if (!writeJpeg(path, picture)) {
        QFile::remove(path);
        return {};
    }
    return {path, {}};
}

std::optional<QString> compressImageForUpload(const ImageCompressionRequest &request)
{
    return compressPictureForUpload(request).path;
}

bool writeJpeg(const QString &path, const QImage &picture)
{
    if (picture.isNull())
        return false;
    // Every component is sampled at full size (4:4:4): Qt's own writer halves the
    // colour below quality 90, which blurs text and thin lines in photos of documents.
    QImage flat = picture;
    flattenOnWhite(flat);
    const QByteArray bytes = encodeFullColourJpeg(flat, kJpegQuality);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace dv
