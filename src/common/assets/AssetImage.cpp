#include "AssetImage.h"

#include "common/desktop/AppGlobals.h"
#include "common/media/NetworkImageLoader.h"
#include "common/theme/AppPalette.h"

#include <atomic>
#include <memory>

namespace dv {

namespace {

std::atomic<int> g_loading{0};

// Counts one asked-for picture for as long as its callback lives: until it has run, or
// the loader has dropped it with its context.
struct LoadingMark {
    LoadingMark() { ++g_loading; }
    ~LoadingMark() { --g_loading; }
    LoadingMark(const LoadingMark &) = delete;
    LoadingMark &operator=(const LoadingMark &) = delete;
};

} // namespace

QString assetImage(const QString &name, bool allowNight)
{
    const bool night = isDarkMode() && allowNight && !name.contains(u"_door") && !name.contains(u"logo") &&
                       !name.contains(u"broken");
    return AppGlobals::assetsDirectory() + u"/image/" + name + (night ? u"_night" : u"") + u".webp";
}

void loadAssetImage(const QString &name, bool allowNight, QObject *context, std::function<void(const QPixmap &)> done)
{
    NetworkImageLoader::instance().loadFile(assetImage(name, allowNight), ImageSize::whole(), context,
                                            [done = std::move(done), mark = std::make_shared<LoadingMark>()](
                                                const QImage &image) {
                                                done(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
                                            });
}

int assetImagesLoading() { return g_loading.load(); }

} // namespace dv
