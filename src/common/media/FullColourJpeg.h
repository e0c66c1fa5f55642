#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

namespace dv {

// JPEG bytes of a picture at a quality of 1 to 100 with every colour sample kept
// (4:4:4, no chroma subsampling), which Qt's own writer cannot be told to do.
// Empty for a null picture or when encoding fails.
QByteArray encodeFullColourJpeg(const QImage &picture, int quality);

} // namespace dv
