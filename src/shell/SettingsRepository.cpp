#include "shell/SettingsRepository.h"

#include "repositories/ServiceLocator.h"
#include "repositories/SettingsLocalSource.h"
#include "shell/SessionManager.h"
#include "objectdb/StoreError.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"

namespace dv {

std::shared_ptr<Settings> SettingsRepository::settings() const
{
    try {
        return SettingsLocalSource(m_session.store()).settings();
    } catch (const StoreError &) {
        // A store that did not open still gives the screens the default look.
        return std::make_shared<Settings>();
    }
}

void SettingsRepository::reloadSettings() const
{
    SettingsLocalSource(m_session.store()).reloadSettings();
}

void SettingsRepository::saveSettings(const std::shared_ptr<Settings> &settings) const
{
    if (!settings)
        return;
    ServiceLocator::get<SettingsStore>(m_session.store())->save(*settings);
    // The cached record would otherwise go on giving every later read the old values.
    reloadSettings();
    m_session.settingsChanged(settings);
}

void SettingsRepository::setWallpaper(qint64 id) const
{
    auto changed = std::make_shared<Settings>(*settings());
    changed->wallpaper = id;
    saveSettings(changed);
}

void SettingsRepository::setWallpaperColor(qint64 value) const
{
    auto changed = std::make_shared<Settings>(*settings());
    changed->wallpaperColor = value;
    saveSettings(changed);
}

void SettingsRepository::setFileItemTemplate(const std::shared_ptr<FileItemTemplate> &look) const
{
    if (!look)
        return;
    ServiceLocator::get<SettingsStore>(m_session.store())->save(*look);
    auto changed = std::make_shared<Settings>(*settings());
    changed->fileItemTemplate.setTarget(look);
    saveSettings(changed);
}

} // namespace dv
