#pragma once

#include "store/LocalRepository.h"

namespace dv {

// The local repository of the wallpapers on offer.
class WallpaperRepository : public LocalRepository {
public:
    explicit WallpaperRepository(LocalStore &hub) : LocalRepository(hub) {}
};

} // namespace dv
