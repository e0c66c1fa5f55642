#include "store/SettingsStore.h"

namespace dv {

namespace {

std::shared_ptr<Settings> &cachedSettings()
{
    static std::shared_ptr<Settings> settings;
    return settings;
}

} // namespace

std::shared_ptr<Settings> SettingsStore::load()
{
    if (auto settings = cachedOrFirst())
        return settings;
    return std::make_shared<Settings>();
}

void SettingsStore::reload() { cachedSettings() = firstStored(); }

std::shared_ptr<Settings> SettingsStore::cachedOrFirst()
{
    if (auto &cached = cachedSettings()) {
        mendCardLook(*cached);
        return cached;
    }
    return firstStored();
}

void SettingsStore::forgetCache() { cachedSettings().reset(); }

std::shared_ptr<Settings> SettingsStore::firstStored()
{
    auto first = box<Settings>().query().build().findFirst();
    if (!first)
        return nullptr;
    auto settings = std::make_shared<Settings>(std::move(*first));
    mendCardLook(*settings);
    return settings;
}

void SettingsStore::mendCardLook(Settings &settings)
{
    const ObjectId templateId = settings.fileItemTemplate.targetId();
    // While the store is closed (the first download) the cache is handed out as it is.
    if (templateId == 0 || !hub().isOpen())
        return;
    if (!box<FileItemTemplate>().contains(templateId)) {
        settings.fileItemTemplate.clear();
        return;
    }
    if (!settings.fileItemTemplate.isAttached())
        settings.fileItemTemplate.attach(hub().store());
}

ObjectId SettingsStore::saveSettings(Settings &settings)
{
    const ObjectId id = put(settings);
    if (const auto look = settings.fileItemTemplate.target())
        put(*look);
    return id;
}

void SettingsStore::writeDefaults()
{
    auto &cache = cachedSettings();
    cache = cachedOrFirst();
    if (cache)
        removeById<Settings>(cache->id);

    cache = std::make_shared<Settings>();
    Settings &settings = *cache;
    settings.locked = false;
    settings.canUnlockUsingFingerprint = false;
    settings.lockPassword.reset();
    settings.autoLockTime.reset();
    settings.openStartingDoor = true;
    settings.largeFileItems = false;
    settings.oldFiles = true;
    settings.voiceCommand = false;
    settings.wallpaper = 17;
    settings.wallpaperColor = 1;
    settings.numOfWallpapers = 18;

    auto look = std::make_shared<FileItemTemplate>();
    put(*look);
    settings.fileItemTemplate.setTarget(look);
    settings.dravonelListType = DravonelListType::normal;
    save(settings);
}

} // namespace dv
