#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// The remembered scroll offset of one list, per kind of entity and entity id.
struct ScrollPosition {
    qint64 id = 0;
    std::optional<qint64> entityId;
    double position = 0.0;
    std::optional<ScrollEntityType> entityType;

    std::optional<qint64> dbEntityType() const { return dbCodeOf(entityType); }
    void setDbEntityType(std::optional<qint64> code) { entityType = valueOfDbCode<ScrollEntityType>(code); }
};

// Query property handles.
struct ScrollPosition_ {
    static constexpr IntegerProperty<ScrollPosition> entityId{2};
    static constexpr IntegerProperty<ScrollPosition> dbEntityType{4};
};

} // namespace dv
