#pragma once

#include <QtGui/QColor>

namespace dv {

// The colour of a wardrobe's sign for its colour number (1 to 7; any other number red),
// also the header colour of its binders screen.
QColor shelfSignColor(qint64 number);

} // namespace dv
