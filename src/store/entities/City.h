#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct Province;

// A city of the server's province list; it points to its province.
struct City {
    qint64 id = 0;
    std::optional<QString> serverId;
    std::optional<QString> title;
    ToOne<Province> province;
};

// Query property handles.
struct City_ {
    static constexpr StringProperty<City> serverId{2};
};

} // namespace dv
