#pragma once

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// One wallpaper image that the home page offers.
struct Wallpapers {
    qint64 id = 0;
    std::optional<QString> name;
    qint64 type = 1;
    qint64 width = 500;
    qint64 height = 500;
    bool active = false;
};

// Query property handles.
struct Wallpapers_ {
    static constexpr BoolProperty<Wallpapers> active{6};
};

} // namespace dv
