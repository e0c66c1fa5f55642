#pragma once

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct User;

// One task of the agency account, assigned to agents.
struct Task {
    qint64 id = 0;
    std::optional<QString> serverId;
    ToOne<User> user;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> color;
    // Milliseconds since the epoch.
    qint64 create = 0;
    std::optional<qint64> endDate;
    std::optional<QString> description;
    ToOne<User> completedBy;
    bool isDone = false;
    ToMany<User> assignedTo;
};

// Query property handles.
struct Task_ {
    static constexpr StringProperty<Task> serverId{2};
    static constexpr ToOneProperty<Task, User> userId{3};
    static constexpr StringProperty<Task> title{4};
    static constexpr StringProperty<Task> body{5};
    static constexpr IntegerProperty<Task> create{8};
    static constexpr BoolProperty<Task> isDone{13};
    static constexpr ToManyProperty<Task, User> assignedTo{12};
};

} // namespace dv
