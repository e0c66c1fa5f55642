#pragma once

#include <QtGui/QColor>

namespace dv {

// The colour of a file's colour label (1 red, 2 purple, 3 blue, 4 green, 5 yellow,
// 6 orange); no label and unknown values draw as blue, like 3.
QColor labelColor(qint64 value);

} // namespace dv
