#pragma once

#include "store/LocalRepository.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Settings.h"

#include <memory>
#include <type_traits>

namespace dv {

// The local repository of the one Settings row. It keeps one cached Settings for the whole
// program (main thread only): once cached, every load gives that same object, so a change
// is seen by every holder at once, before it is saved.
class SettingsStore : public LocalRepository {
public:
    explicit SettingsStore(LocalStore &hub) : LocalRepository(hub) {}

    // The cached settings; else the first stored row; else new settings with the
    // construction values. Neither of the last two is cached, nor is the new one stored.
    std::shared_ptr<Settings> load();
    // Caches the first stored row, or nothing when there is none.
    void reload();
    // The cached settings, else the first stored row, else none; the cache is not changed.
    std::shared_ptr<Settings> cachedOrFirst();

    // Settings are put together with their card look; any other entity is put as it is.
    template <class T>
    ObjectId save(T &entity)
    {
        if constexpr (std::is_same_v<T, Settings>)
            return saveSettings(entity);
        else
            return put(entity);
    }

    // Replaces the stored settings by the first-run values with a new blue card look.
    void writeDefaults();

    // Drops the program-wide cache (a new account store, tests).
    static void forgetCache();

private:
    ObjectId saveSettings(Settings &settings);
    std::shared_ptr<Settings> firstStored();
    // A card look whose row is gone counts as none; a cached row made on an earlier
    // connection loads its card look from the current one.
    void mendCardLook(Settings &settings);
};

} // namespace dv
