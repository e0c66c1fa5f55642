#pragma once

#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "services/wardrobes/ShelfViewModel.h"
#include "store/entities/Settings.h"
#include "store/entities/Wallpapers.h"

#include <optional>
#include <vector>

namespace dv {

// What the main page shows: the wall (announcements in front of the wardrobes), the
// top bar's and the notice's counts, the wallpapers, the user's rights and the status
// that drives the door, the app lock and the wardrobe access dialog. Absent counts
// show as 0.
struct MainPageState {
    StateIdentity identity;
    bool openDoor = false;  // never changes after creation
    // Absent until the load has read them; never take an absent value as a grant.
    std::optional<AccessRights> accessRights;
    MainStatus status = MainStatus::open;
    // Absent until the load has read them.
    std::optional<std::vector<ShelfViewModel>> wallEntries;
    std::optional<qint64> conversationCount;
    // Notes due today plus open tasks.
    std::optional<qint64> remindersCount;
    qint64 wallpaperCount = 0;
    std::vector<Wallpapers> wallpapers;
    qint64 wallpaperId = 17;
    qint64 wallpaperColor = 1;
    qint64 oldFilesCount = 0;
    std::optional<qint64> rentDueCount;
    // The settings the app lock checks against, while the status is lock.
    std::optional<Settings> lockSettings;
    // The wall entry whose access dialog is open (status shelvesAccess).
    qint64 accessEntryIndex = -1;

    // Every state object is distinct (its identity comes first), so each published state
    // reaches the page even when its values equal the previous ones; the other fields
    // never decide.
    friend bool operator==(const MainPageState &a, const MainPageState &b) { return a.identity == b.identity; }

    // The entry at the index, or null when there is no list or the index is outside it.
    const ShelfViewModel *entryAt(qint64 index) const;
};

} // namespace dv
