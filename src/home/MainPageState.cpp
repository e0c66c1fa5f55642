/*
 * Bounds-checked access to the wall; the pointer holds only while this state's list stays
 * unchanged.
 */
#include "home/MainPageState.h"

namespace dv {

const ShelfViewModel *MainPageState::entryAt(qint64 index) const
{
    if (!wallEntries || index < 0 || index >= qint64(wallEntries->size()))
        return nullptr;
    return &(*wallEntries)[size_t(index)];
}

} // namespace dv
