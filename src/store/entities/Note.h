#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct User;

// One personal note of a user, as the server holds it.
struct Note {
    qint64 id = 0;
    std::optional<QString> serverId;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> color;
    ToOne<User> user;
    // Milliseconds since the epoch; null for no reminder.
    std::optional<qint64> alarmDate;
    std::optional<qint64> createDate;
    std::optional<QString> userServerId;
};

// Query property handles.
struct Note_ {
    static constexpr StringProperty<Note> serverId{2};
    static constexpr ToOneProperty<Note, User> userId{6};
    static constexpr StringProperty<Note> title{3};
    static constexpr StringProperty<Note> body{4};
    static constexpr IntegerProperty<Note> alarmDate{7};
    static constexpr StringProperty<Note> userServerId{9};
};

} // namespace dv
