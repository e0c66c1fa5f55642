#include "SearchRepository.h"

#include "platform/AppPreferences.h"

namespace dv {

bool SearchRepository::structureNeedsReload()
{
    if (m_structure.countFormCards() == 0)
        return true;
    // A stale structure is not cleared here: loading replaces it in one write, and a
    // text that fails to read leaves it in use until the next start tries again.
    return readFormVersion(AppPreferences()) != m_structure.loadedFormVersion();
}

} // namespace dv
