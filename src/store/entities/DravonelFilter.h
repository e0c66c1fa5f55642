#pragma once

#include "objectdb/ToOne.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct Dravonel;

// One filter item of a binder: a criterion key with up to two values.
struct DravonelFilter {
    qint64 id = 0;
    std::optional<QString> key;
    std::optional<QString> value1;
    std::optional<QString> value2;
    ToOne<Dravonel> dravonel;
};

} // namespace dv
