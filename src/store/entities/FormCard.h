#pragma once

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct FormInput;
struct FormToggle;

// One section of the file form for one trade code and property type.
struct FormCard {
    qint64 id = 0;
    std::optional<QString> title;
    ToOne<FormInput> stepper;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    bool singleSelect = false;
    ToMany<FormInput> inputs;
    ToMany<FormToggle> toggles;

    // Never stored: the texts of the card's chosen values, filled by the details view.
    QStringList valueTexts;
};

// Query property handles.
struct FormCard_ {
    static constexpr IntegerProperty<FormCard> tradeType{4};
    static constexpr IntegerProperty<FormCard> propertyType{5};
    static constexpr StringProperty<FormCard> title{2};
};

} // namespace dv
