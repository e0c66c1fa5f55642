#pragma once

#include "repositories/FormStructureStore.h"

#include <vector>

namespace dv {

// The screens' view of the form structure: for the splash whether it must be loaded
// again, loading it, clearing it and the first-run settings that go with a new structure;
// for the filters the trade choices and the cards of a trade and property type.
class SearchRepository {
public:
    explicit SearchRepository(LocalStore &hub) : m_hub(hub), m_structure(hub) {}

    // The stored toggles of the group "trade", in store order: the choices of a trade.
    std::vector<FormToggle> tradeOptions() const;
    // The cards of the trade and property type (an archived trade uses its live one's),
    // without the toggles the user hid.
    std::vector<FormCard> formCardsForTrade(qint64 tradeType, qint64 propertyType) const;

    // True when no card is stored, or when the structure version differs from the one
    // the stored cards were loaded at. The stale cards stay until a load replaces them.
    // A start that finds the same version loads nothing (and so keeps the settings).
    bool structureNeedsReload();
    void loadStructure(const QString &text) { m_structure.loadStructure(text); }
    void clearStructure() { m_structure.clearStructure(); }
    void restoreDefaultSettings() { m_structure.restoreDefaultSettings(); }

    FormStructureStore &structure() { return m_structure; }

private:
    LocalStore &m_hub;
    FormStructureStore m_structure;
};

} // namespace dv
