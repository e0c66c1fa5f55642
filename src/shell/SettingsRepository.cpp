#include "shell/SettingsRepository.h"

#include "repositories/ServiceLocator.h"
#include "repositories/SettingsLocalSource.h"
#include "shell/SessionManager.h"
#include "objectdb/StoreError.h"
#include "store/SettingsStore.h"
#include "common/state/WorkerFuture.h"
#include "platform/LockCodeHash.h"


#include <optional>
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

void SettingsRepository::setLocked(bool locked) const
{
    auto changed = std::make_shared<Settings>(*settings());
    changed->locked = locked;
    saveSettings(changed);
}

void SettingsRepository::setFingerprintUnlock(bool enabled) const
{
    auto changed = std::make_shared<Settings>(*settings());
    changed->canUnlockUsingFingerprint = enabled;
    saveSettings(changed);
}

QCoro::Task<bool> SettingsRepository::setLockCode(QString code) const
{
    // The session outlives every page; this repository may not (its owner may be gone
    // when the worker ends), so nothing of it is touched after the wait.
    SessionManager &session = m_session;
    // Named, not made inside the awaited expression: g++ 12 destroys those temporaries twice.
    QFuture<QString> hashing = LockCodeHash::hashInBackground(code);
    QCoro::Task<std::optional<QString>> waiting = workerResult(std::move(hashing));
    const std::optional<QString> hash = co_await waiting;
    if (!hash || hash->isEmpty())
        co_return false;
    // Read after the wait: another change may have been saved meanwhile.
    const SettingsRepository repository(session);
    auto changed = std::make_shared<Settings>(*repository.settings());
    changed->lockPassword = *hash;
    changed->locked = true;
    repository.saveSettings(changed);
    co_return true;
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
