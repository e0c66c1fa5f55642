/*
 * Reads and writes the wallpaper entities through the repository that ServiceLocator gives for the
 * store, looked up on each call, so nothing is cached here. Which wallpaper is active is a flag on
 * the stored entity, and setActive() moves it in two separate writes.
 */
#include "home/WallpaperService.h"

#include "repositories/ServiceLocator.h"
#include "repositories/WallpaperRepository.h"

namespace dv {

namespace {

WallpaperRepository &repository(LocalStore &hub) { return *ServiceLocator::get<WallpaperRepository>(hub); }

} // namespace

qint64 WallpaperService::count() const { return qint64(repository(m_hub).box<Wallpapers>().count()); }

std::vector<Wallpapers> WallpaperService::all() const { return repository(m_hub).box<Wallpapers>().getAll(); }

std::optional<qint64> WallpaperService::activeWallpaperId() const
{
    const auto active = repository(m_hub).box<Wallpapers>().query(Wallpapers_::active.equals(true)).build().findFirst();
    if (!active)
        return std::nullopt;
    return active->id;
}

void WallpaperService::setActive(qint64 id)
{
    WallpaperRepository &wallpapers = repository(m_hub);
    if (const auto activeId = activeWallpaperId()) {
        if (auto active = wallpapers.getById<Wallpapers>(*activeId)) {
            active->active = false;
            save(*active);
        }
    }
    // Read only after the old flag was cleared: choosing the wallpaper that is already active
    // saves it as false, then reads it back and saves it as true.
    if (auto chosen = wallpapers.getById<Wallpapers>(id)) {
        chosen->active = true;
        save(*chosen);
    }
}

void WallpaperService::save(const Wallpapers &wallpaper)
{
    Wallpapers copy = wallpaper;
    repository(m_hub).put(copy);
}

} // namespace dv
