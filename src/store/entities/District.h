#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct User;

// One district of the account's own list of districts.
struct District {
    qint64 id = 0;
    ToOne<User> user;
    std::optional<QString> serverId;
    std::optional<QString> title;

    // Never stored: the number of files that refer to the row, once counted.
    qint64 fileCount = 0;

    // By server id alone; two districts without one are equal.
    friend bool operator==(const District &a, const District &b) { return a.serverId == b.serverId; }

    // district ==> <title>(<serverId>), with null for either when absent
    QString toString() const;
};

// Query property handles.
struct District_ {
    static constexpr StringProperty<District> serverId{3};
    static constexpr ToOneProperty<District, User> userId{2};
    static constexpr StringProperty<District> title{4};
};

} // namespace dv
