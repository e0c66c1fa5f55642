#pragma once

#include "objectdb/ToMany.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct FormInput;

// One choice chip of the file form, which may bring further chips and inputs with it.
struct FormToggle {
    qint64 id = 0;
    std::optional<qint64> key;
    std::optional<QString> parentKey;
    std::optional<QString> title;
    std::optional<QString> requestTitle;
    ToMany<FormToggle> attachedToggles;
    ToMany<FormInput> attachedInputs;

    // Never stored: whether the current user hides the toggle, while the form is customised.
    bool hidden = false;

    // By key and parent key; ids, titles, relations and hidden take no part.
    friend bool operator==(const FormToggle &a, const FormToggle &b)
    {
        return a.key == b.key && a.parentKey == b.parentKey;
    }
};

// Query property handles.
struct FormToggle_ {
    static constexpr IntegerProperty<FormToggle> key{2};
    static constexpr StringProperty<FormToggle> parentKey{3};
};

} // namespace dv
