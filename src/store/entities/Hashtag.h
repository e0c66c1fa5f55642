#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct User;

// One label of the account's own list of labels.
struct Hashtag {
    qint64 id = 0;
    ToOne<User> user;
    std::optional<QString> serverId;
    std::optional<QString> title;

    // Never stored: the number of files that refer to the row, once counted.
    qint64 fileCount = 0;

    // By server id alone; two hashtags without one are equal.
    friend bool operator==(const Hashtag &a, const Hashtag &b) { return a.serverId == b.serverId; }
};

// Query property handles.
struct Hashtag_ {
    static constexpr StringProperty<Hashtag> serverId{3};
    static constexpr ToOneProperty<Hashtag, User> userId{2};
    static constexpr StringProperty<Hashtag> title{4};
};

} // namespace dv
