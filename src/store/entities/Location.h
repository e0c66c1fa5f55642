#pragma once

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// One point on the map.
struct Location {
    qint64 id = 0;
    std::optional<double> lat;
    std::optional<double> lng;

    // {lat: 35.7, lng: 51.4, id: 3}
    QString toString() const;
};

// Query property handles.
struct Location_ {
    static constexpr DoubleProperty<Location> lat{2};
    static constexpr DoubleProperty<Location> lng{3};
};

} // namespace dv
