/*
 * Passes each settings read and reload on to the hub's SettingsStore, fetched anew per call
 * instead of being kept.
 */
#include "repositories/SettingsLocalSource.h"

#include "repositories/ServiceLocator.h"
#include "store/SettingsStore.h"

namespace dv {

std::shared_ptr<Settings> SettingsLocalSource::settings() const
{
    return ServiceLocator::get<SettingsStore>(m_hub)->load();
}

void SettingsLocalSource::reloadSettings() const { ServiceLocator::get<SettingsStore>(m_hub)->reload(); }

} // namespace dv
