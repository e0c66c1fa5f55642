#pragma once

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// One input field of the file form; its id is the one the form structure gives it.
struct FormInput {
    qint64 id = 0;
    std::optional<QString> key;
    std::optional<QString> parentKey;
    std::optional<QString> title;
    std::optional<QString> requestTitle;
    std::optional<qint64> inputType;
    std::optional<qint64> filterType;
    std::optional<qint64> maxLength;
    bool stepper = false;
    bool currency = false;
    bool singleLine = false;
    bool filter = false;
};

// Query property handles.
struct FormInput_ {
    static constexpr StringProperty<FormInput> key{2};
    static constexpr StringProperty<FormInput> parentKey{3};
};

} // namespace dv
