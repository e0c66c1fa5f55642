#pragma once

#include "repositories/FormStructureStore.h"

namespace dv {

// The splash's view of the form structure: whether it must be loaded again, loading
// it, clearing it and the first-run settings that go with a new structure.
class SearchRepository {
public:
    explicit SearchRepository(LocalStore &hub) : m_structure(hub) {}

    // True when no card is stored, or when the structure version differs from the one
    // the stored cards were loaded at. The stale cards stay until a load replaces them.
    // A start that finds the same version loads nothing (and so keeps the settings).
    bool structureNeedsReload();
    void loadStructure(const QString &text) { m_structure.loadStructure(text); }
    void clearStructure() { m_structure.clearStructure(); }
    void restoreDefaultSettings() { m_structure.restoreDefaultSettings(); }

    FormStructureStore &structure() { return m_structure; }

private:
    FormStructureStore m_structure;
};

} // namespace dv
