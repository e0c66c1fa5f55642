#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct Dravonel;
struct Shelves;

// Where one binder stands in the order of one wardrobe, 0 first.
struct DravonelPosition {
    qint64 id = 0;
    qint64 position = 0;
    ToOne<Shelves> shelves;
    ToOne<Dravonel> dravonel;
};

// Query property handles.
struct DravonelPosition_ {
    static constexpr IntegerProperty<DravonelPosition> position{2};
    static constexpr ToOneProperty<DravonelPosition, Shelves> shelvesId{3};
    static constexpr ToOneProperty<DravonelPosition, Dravonel> dravonelId{4};
};

} // namespace dv
