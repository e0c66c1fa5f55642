#pragma once

#include "store/LocalStore.h"
#include "store/entities/Settings.h"

#include <memory>

namespace dv {

// The store side of the screens' settings: the hub's SettingsStore.
class SettingsLocalSource {
public:
    explicit SettingsLocalSource(LocalStore &hub) : m_hub(hub) {}

    std::shared_ptr<Settings> settings() const;
    void reloadSettings() const;

private:
    LocalStore &m_hub;
};

} // namespace dv
