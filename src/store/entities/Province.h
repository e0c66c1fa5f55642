#pragma once

#include "objectdb/ToMany.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct City;

// A province of the server's province list; its cities point to it.
struct Province {
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> serverId;
    ToMany<City> cities;
};

} // namespace dv
