#include "AssetImage.h"

#include "common/desktop/AppGlobals.h"
#include "common/media/NetworkImageLoader.h"
#include "common/theme/AppPalette.h"

namespace dv {

QString assetImage(const QString &name, bool allowNight)
{
    const bool night = isDarkMode() && allowNight && !name.contains(u"_door") && !name.contains(u"logo") &&
                       !name.contains(u"broken");
    return AppGlobals::assetsDirectory() + u"/image/" + name + (night ? u"_night" : u"") + u".webp";
}

void loadAssetImage(const QString &name, bool allowNight, QObject *context, std::function<void(const QPixmap &)> done)
{
    NetworkImageLoader::instance().loadFile(assetImage(name, allowNight), ImageSize::whole(), context,
                                            [done = std::move(done)](const QImage &image) {
                                                done(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
                                            });
}

} // namespace dv
