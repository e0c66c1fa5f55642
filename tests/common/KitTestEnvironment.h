#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace dv::test {

// Sets the light or dark appearance and reloads the palette.
void useAppearance(bool dark);

// "#RRGGBB", for comparing colours with the codes of the design.
inline QString hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }

} // namespace dv::test
