#include "SearchRepository.h"

#include "platform/AppPreferences.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"

namespace dv {

bool SearchRepository::structureNeedsReload()
{
    if (m_structure.countFormCards() == 0)
        return true;
    // A stale structure is not cleared here: loading replaces it in one write, and a
    // text that fails to read leaves it in use until the next start tries again.
    return readFormVersion(AppPreferences()) != m_structure.loadedFormVersion();
}

std::vector<FormToggle> SearchRepository::tradeOptions() const
{
    return ServiceLocator::get<FormCardRepository>(m_hub)->togglesByKey(QStringLiteral("trade"));
}

std::vector<FormCard> SearchRepository::formCardsForTrade(qint64 tradeType, qint64 propertyType) const
{
    return ServiceLocator::get<FormCardRepository>(m_hub)->cardsForTrade(tradeType, propertyType);
}

} // namespace dv
