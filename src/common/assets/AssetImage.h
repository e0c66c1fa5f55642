#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>

class QObject;

namespace dv {

// The file of a downloaded asset picture: assetsDirectory + "/image/" + name +
// ("_night" in the dark appearance, unless the name is a door, the logo or the
// broken binder, or night is not allowed) + ".webp". It never checks the file.
QString assetImage(const QString &name, bool allowNight = true);

// The picture of assetImage(name, allowNight), decoded off the interface thread;
// done gets a null pixmap when it cannot be read. done runs later on the interface
// thread, and not at all once context is gone.
void loadAssetImage(const QString &name, bool allowNight, QObject *context, std::function<void(const QPixmap &)> done);

// How many pictures asked of loadAssetImage have not yet reached their callers (nor been
// dropped with their context): none means every asset picture asked for is drawn.
int assetImagesLoading();

} // namespace dv
