#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace dv {

// Qt decodes a PNG of 16 bits a channel whole, at 8 bytes a pixel, before it scales it:
// over a gigabyte for a photo of 8000 by 8000. This reader takes such a file row by row
// at 8 bits a channel, lays transparent parts on white, and averages the rows down to the
// size asked for as they come, so that it holds little more than the result.
//
// The result has the file's stored orientation and at most its size in each direction
// (a larger size is left to the caller's own scaling), in Format_RGB32; null when the
// file cannot be read. An interlaced file is read whole at 8 bits first (4 bytes a pixel).
QImage readPngScaledAt8Bits(const QString &path, QSize size);

} // namespace dv
