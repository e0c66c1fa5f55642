#include "ImageCompression.h"

#include "common/media/FullColourJpeg.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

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

// Transparent parts become white, as they look on a page.
QImage opaqueRgb(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB888);
    QImage flat(picture.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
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

std::optional<QString> compressImageForUpload(const ImageCompressionRequest &request)
{
    const qint64 fileBytes = QFileInfo(request.imagePath).size();
    QImageReader reader(request.imagePath);
    // Upright before measuring, so that a turned photo is banded and scaled by
    // the sides it is seen with, whichever way it is written.
    reader.setAutoTransform(true);
    QImage picture;
    CompressionPlan plan;
    if (const QSize upright = uprightSizeOf(reader); upright.isValid()) {
        // Large pictures are decoded straight at the size they are scaled to:
        // a full decode of a 12000 px photo would not even fit Qt's limit.
        plan = planCompression(upright, fileBytes);
        if (plan.width)
            reader.setScaledSize(storedScaledSize(reader, upright, *plan.width));
        picture = reader.read();
    } else {
        picture = reader.read();
        plan = planCompression(picture.size(), fileBytes);
        if (plan.width && !picture.isNull())
            picture = picture.scaledToWidth(*plan.width, Qt::SmoothTransformation);
    }
    if (picture.isNull())
        return std::nullopt;
    const QString path = reserveOutputPath(request.outputFolder);
    if (path.isEmpty())
        return std::nullopt;
    if (!writeJpeg(path, picture)) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

bool writeJpeg(const QString &path, const QImage &picture)
{
    if (picture.isNull())
        return false;
    // Every component is sampled at full size (4:4:4): Qt's own writer halves the
    // colour below quality 90, which blurs text and thin lines in photos of documents.
    const QByteArray bytes = encodeFullColourJpeg(opaqueRgb(picture), kJpegQuality);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace dv
