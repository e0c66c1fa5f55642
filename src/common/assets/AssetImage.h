#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace dv {

// The file of a downloaded asset picture: assetsDirectory + "/image/" + name +
// ("_night" in the dark appearance, unless the name is a door, the logo or the
// broken binder, or night is not allowed) + ".webp". It never checks the file.
QString assetImage(const QString &name, bool allowNight = true);

// The picture of assetImage(name, allowNight); a null pixmap when it cannot be read.
QPixmap loadAssetImage(const QString &name, bool allowNight = true);

} // namespace dv
