#pragma once

#include <QtGui/QFont>

namespace dv {

// The body size of the application's texts and controls.
inline constexpr double kAppTextSize = 18;

// A font of the given logical pixel size (fractions kept) in the app family,
// or the family given.
QFont appFont(double pixelSize, bool bold = false, const QString &family = {});

} // namespace dv
