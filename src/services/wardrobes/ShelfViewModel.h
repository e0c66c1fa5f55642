#pragma once

#include "services/announcements/Announcement.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/entities/Shelves.h"

#include <QtCore/QMetaType>

#include <optional>
#include <vector>

namespace dv {

// One entry of the home wall: a wardrobe with the binders the user may see on it, in
// their order on it, and the wall's pseudo entries after them; or an announcement on a
// blank wardrobe (local id 0, no binders).
struct ShelfViewModel {
    Shelves shelf;
    std::vector<BinderViewModel> binders;
    std::optional<bool> isAnnouncement;
    std::optional<Announcement> announcement;

    static ShelfViewModel ofAnnouncement(Announcement announcement)
    {
        return ShelfViewModel{Shelves{}, {}, true, std::move(announcement)};
    }
    bool isAnnouncementEntry() const { return isAnnouncement.value_or(false); }
};

} // namespace dv

// Wardrobes travel through the result slot of pages (the wardrobe form hands its saved one back).
Q_DECLARE_METATYPE(dv::ShelfViewModel)
