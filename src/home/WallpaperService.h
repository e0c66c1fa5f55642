#pragma once

#include "store/entities/Wallpapers.h"

#include <optional>
#include <vector>

namespace dv {

class LocalStore;

// The wallpapers on offer and which one is active, in the local store.
class WallpaperService {
public:
    explicit WallpaperService(LocalStore &hub) : m_hub(hub) {}

    qint64 count() const;
    // In store order.
    std::vector<Wallpapers> all() const;
    // The first active one; none when no wallpaper is active.
    std::optional<qint64> activeWallpaperId() const;
    // The given wallpaper becomes the only active one. An id that is not stored only
    // clears the active one.
    void setActive(qint64 id);
    void save(const Wallpapers &wallpaper);

private:
    LocalStore &m_hub;
};

} // namespace dv
