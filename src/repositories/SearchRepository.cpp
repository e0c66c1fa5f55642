#include "SearchRepository.h"

#include "platform/AppPreferences.h"

namespace dv {

bool SearchRepository::structureNeedsReload()
{
    if (m_structure.countFormCards() == 0)
        return true;
    if (readFormVersion(AppPreferences()) == m_structure.loadedFormVersion())
        return false;
    m_structure.clearStructure();
    return true;
}

} // namespace dv
