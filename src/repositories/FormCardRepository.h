#pragma once

#include "store/LocalRepository.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <optional>

namespace dv {

// The local repository of the form structure: cards with their inputs and toggles.
class FormCardRepository : public LocalRepository {
public:
    explicit FormCardRepository(LocalStore &hub) : LocalRepository(hub) {}

    // The first input (in id order) with that key and parent key, or none.
    std::optional<FormInput> findInput(const QString &key, const QString &parentKey) const;
    // The first toggle (in id order) with that key and parent key, or none.
    std::optional<FormToggle> findToggle(qint64 key, const QString &parentKey) const;
};

} // namespace dv
