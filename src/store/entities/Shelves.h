#pragma once

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct Dravonel;
struct User;

// A wardrobe: it holds binders (dravonels) and has its place among the account's wardrobes.
struct Shelves {
    qint64 id = 0;
    std::optional<QString> serverId;
    std::optional<QString> title;
    std::optional<qint64> type;
    std::optional<qint64> bannerColor;
    ToOne<User> user;
    std::optional<QStringList> access;
    qint64 position = 0;
    ToMany<Dravonel> dravonels;

    // The JSON text {"id":..,"server_id":..,"title":..,"type":..,"banner_color":..,"user":..,
    // "access":..,"position":..}; "user" is the owner's full name, loaded through the relation.
    QString toString() const;
};

// Query property handles.
struct Shelves_ {
    static constexpr StringProperty<Shelves> serverId{2};
    static constexpr ToOneProperty<Shelves, User> userId{6};
    static constexpr StringListProperty<Shelves> access{7};
    static constexpr IntegerProperty<Shelves> position{8};
    static constexpr ToManyProperty<Shelves, Dravonel> dravonels{7};
};

} // namespace dv
