#pragma once

#include <QtCore/QString>

namespace dv {

// A tooltip that shows the text exactly as it is. Qt reads tooltips that look
// like markup as rich text, so names from outside are escaped and wrapped.
QString plainToolTip(const QString &text);

} // namespace dv
