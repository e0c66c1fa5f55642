#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// The status that the agents gave to one matched pair of an offer and a request.
struct MatchTag {
    qint64 id = 0;
    std::optional<QString> propertyFileId;
    std::optional<QString> requestFileId;
    std::optional<qint64> propertyType;
    std::optional<MatchTagType> tag;

    std::optional<qint64> dbTag() const { return dbCodeOf(tag); }
    void setDbTag(std::optional<qint64> code) { tag = valueOfDbCode<MatchTagType>(code); }
};

// Query property handles.
struct MatchTag_ {
    static constexpr IntegerProperty<MatchTag> propertyType{4};
    static constexpr StringProperty<MatchTag> propertyFileId{2};
    static constexpr StringProperty<MatchTag> requestFileId{3};
};

} // namespace dv
