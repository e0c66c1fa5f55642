#pragma once

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct DravonelFilter;
struct User;

// A binder: a saved search over the account's property files, drawn on a wardrobe.
struct Dravonel {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> serverId;
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    qint64 color = 0;
    qint64 count = 0;
    ToOne<User> user;
    std::optional<QStringList> access;
    std::optional<QString> orderField;
    std::optional<QString> orderType;
    ToMany<DravonelFilter> filters;

    // Never stored; every read starts them afresh.
    std::optional<qint64> unseenCount;
    bool selectedForShelf = false;
    bool isBroken = false;
    bool wasOnShelf = false;

    // A wardrobe finds and removes its binders by this, so a binder read afresh matches.
    friend bool operator==(const Dravonel &a, const Dravonel &b) { return a.id == b.id && a.serverId == b.serverId; }
};

// Consistent with the equality: id and server id.
inline size_t qHash(const Dravonel &binder, size_t seed = 0)
{
    return qHashMulti(seed, binder.id, binder.serverId.value_or(QString()), binder.serverId.has_value());
}

// Query property handles.
struct Dravonel_ {
    static constexpr IntegerProperty<Dravonel> id{1};
    static constexpr StringProperty<Dravonel> serverId{3};
    static constexpr ToOneProperty<Dravonel, User> userId{8};
    static constexpr StringListProperty<Dravonel> access{9};
};

} // namespace dv
