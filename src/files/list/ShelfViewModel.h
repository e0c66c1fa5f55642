#pragma once

#include "files/list/BinderViewModel.h"
#include "store/entities/Shelves.h"

#include <vector>

namespace dv {

// One wardrobe with the binders the user may see on it, in their order on it, and the
// wall's pseudo entries after them.
struct ShelfViewModel {
    Shelves shelf;
    std::vector<BinderViewModel> binders;
};

} // namespace dv
