#include "AssetImage.h"

#include "common/desktop/AppGlobals.h"
#include "common/media/ImageEdit.h"
#include "common/theme/AppPalette.h"


namespace dv {

QString assetImage(const QString &name, bool allowNight)
{
    const bool night = isDarkMode() && allowNight && !name.contains(u"_door") && !name.contains(u"logo") &&
                       !name.contains(u"broken");
    return AppGlobals::assetsDirectory() + u"/image/" + name + (night ? u"_night" : u"") + u".webp";
}

QPixmap loadAssetImage(const QString &name, bool allowNight)
{
    const QImage image = readUpright(assetImage(name, allowNight));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace dv
