/*
 * Decodes pictures upright, applies an edit to them and encodes the result. File and byte sources
 * share readUprightFrom, and renderEditedImage chains the steps on the full-size picture,
 * returning nothing as soon as one fails.
 */
#include "ImageEdit.h"

#include "common/media/FullColourJpeg.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>

namespace dv {

namespace {

QImage readUprightFrom(QImageReader &reader, QSize box, Qt::AspectRatioMode mode)
{
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The box counts only if the reader can tell the size beforehand; otherwise the picture is
    // decoded whole.
    if (!box.isEmpty() && stored.isValid() && !stored.isEmpty()) {
        // The reader scales before it turns the picture upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            box.transpose();
        // Stored 4000 by 3000 with a 400 by 400 box, expanding, gives 533 by 400. The floor of 1
        // keeps very thin pictures from losing a side.
        const QSize scaled = stored.scaled(box, mode).expandedTo(QSize(1, 1));
        if (scaled.width() < stored.width() && scaled.height() < stored.height())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

} // namespace

QImage decodeUpright(const QByteArray &bytes, QSize box, Qt::AspectRatioMode mode)
{
    // Declared before the reader, so that it outlives the reader that draws on it.
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return readUprightFrom(reader, box, mode);
}

QImage readUpright(const QString &path, QSize box, Qt::AspectRatioMode mode)
{
    QImageReader reader(path);
    return readUprightFrom(reader, box, mode);
}

QImage applyImageEdit(const QImage &upright, const ImageEditDescription &edit)
{
    QImage picture = upright;
    if (edit.needCrop) {
        // Left, top, width and height each cut to whole pixels.
        const QRect cut(int(edit.cropRect.x()), int(edit.cropRect.y()), int(edit.cropRect.width()),
                        int(edit.cropRect.height()));
        // The intersection matters because copy pads whatever lies outside the picture.
        picture = picture.copy(cut.intersected(picture.rect()));
    }
    if (edit.mirrored)
        picture = picture.mirrored(true, false);
    if (edit.rotateDegrees % 360 != 0)
        picture = picture.transformed(QTransform().rotate(edit.rotateDegrees));
    return picture;
}

std::optional<QByteArray> renderEditedImage(const QByteArray &source, const ImageEditDescription &edit)
{
    // No box here: the crop is in full-size pixels and would miss its place on a smaller decode.
    const QImage upright = decodeUpright(source);
    if (upright.isNull())
        return std::nullopt;
    const QImage edited = applyImageEdit(upright, edit);
    if (edited.isNull())
        return std::nullopt;
    QByteArray bytes = encodeFullColourJpeg(edited, 100);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace dv
