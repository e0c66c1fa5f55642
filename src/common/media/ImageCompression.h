#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace dv {

struct ImageCompressionRequest {
    QString imagePath;
    QString outputFolder; // must exist
};

// What the compression does with a picture of this upright size and file length.
struct CompressionPlan {
    int band = 0;                    // 1 to 7, by proportions and long side
    std::optional<int> width;        // scale to this width, height in proportion; else keep the size
};
CompressionPlan planCompression(QSize upright, qint64 fileBytes);

// The most pixels a picture may have, by its header, whatever its kind and depth: a
// picture kept at its size, or of a format that cannot be decoded straight at a smaller
// one, is decoded whole (4 bytes a pixel).
inline constexpr qint64 kLargestWholePicture = 100'000'000;

struct CompressionResult {
    std::optional<QString> path;
    // Why a picture is refused, for the user; empty when the file is simply not a
    // picture or the result could not be written.
    QString refusal;
};

// Re-encodes a picked picture as a JPEG for upload, scaled down when large, into a
// new "img_<ms>.jpg" of the output folder. Nothing when the file is not a picture,
// is too large to decode, or the result cannot be written. Synchronous: run it on
// a worker thread.
CompressionResult compressPictureForUpload(const ImageCompressionRequest &request);
std::optional<QString> compressImageForUpload(const ImageCompressionRequest &request);

// JPEG at quality 60, replacing the file's content.
bool writeJpeg(const QString &path, const QImage &picture);

} // namespace dv
