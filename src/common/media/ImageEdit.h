#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace dv {

// What the image editor holds of an edit: the crop rectangle in the upright
// picture's pixels, the mirror about the vertical axis and a turn in degrees (a
// multiple of 90, positive clockwise). The export crops, then mirrors, then turns.
struct ImageEditDescription {
    QRectF cropRect;
    bool needCrop = false;
    bool mirrored = false;
    int rotateDegrees = 0;
    bool operator==(const ImageEditDescription &) const = default;
};

// Decodes a picture with the orientation of its metadata applied, so that it
// stands upright; a null image when the bytes are not a picture. With a box, the
// picture is decoded at the smallest size (keeping its aspect) that covers it, or
// with KeepAspectRatio the largest that fits inside it, never larger than the
// picture itself.
QImage decodeUpright(const QByteArray &bytes, QSize box = {}, Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

// The same for a picture file.
QImage readUpright(const QString &path, QSize box = {}, Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

// The edited picture as JPEG bytes at quality 100 with full colour resolution;
// nothing when the source cannot be decoded. Safe to run on a worker thread.
std::optional<QByteArray> renderEditedImage(const QByteArray &source, const ImageEditDescription &edit);

// The picture after the edit, before encoding (the editor draws the same).
QImage applyImageEdit(const QImage &upright, const ImageEditDescription &edit);

} // namespace dv
