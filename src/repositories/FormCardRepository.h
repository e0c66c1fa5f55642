#pragma once

#include "store/LocalRepository.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <optional>
#include <vector>

namespace dv {

// The local repository of the form structure: cards with their inputs and toggles.
class FormCardRepository : public LocalRepository {
public:
    explicit FormCardRepository(LocalStore &hub) : LocalRepository(hub) {}

    // The first input (in id order) with that key and parent key, or none.
    std::optional<FormInput> findInput(const QString &key, const QString &parentKey) const;
    // The first toggle (in id order) with that key and parent key, or none.
    std::optional<FormToggle> findToggle(qint64 key, const QString &parentKey) const;

    // Copies of the cards of the trade and property type, in store order, without the
    // toggles the current user hid; a titled card left with nothing to show is dropped.
    // The copies are not stored: change them freely.
    std::vector<FormCard> cardsFor(qint64 tradeType, qint64 propertyType) const;
    // The same for a file's trade code: an archived trade (9 and above) uses the cards of
    // its live trade.
    std::vector<FormCard> cardsForTrade(qint64 tradeType, qint64 propertyType) const;

    // The stored toggles of one group, in store order.
    std::vector<FormToggle> togglesByKey(const QString &group) const;
    // The cards whose toggles a user may hide, each toggle with its hidden flag: first
    // "نوع ملک" with the property types, then every titled detail card once by title, with
    // the union of the toggles of all cards of that title. Empty with nobody signed in.
    std::vector<FormCard> customizableCards() const;
};

} // namespace dv
