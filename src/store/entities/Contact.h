#pragma once

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct User;

// One person of the account's phone book; typeList holds the role codes as decimal texts.
struct Contact {
    qint64 id = 0;
    std::optional<QString> serverId;
    ToOne<User> user;
    std::optional<QStringList> typeList;
    std::optional<QString> fullName;
    std::optional<QString> mobile;
    std::optional<QString> phone;
    std::optional<QString> mobile2;
    std::optional<QString> phone2;
    std::optional<QString> job;
    std::optional<QString> address;
    std::optional<qint64> gender;
};

// Query property handles.
struct Contact_ {
    static constexpr StringProperty<Contact> serverId{2};
    static constexpr ToOneProperty<Contact, User> userId{3};
    static constexpr StringProperty<Contact> mobile{6};
    static constexpr StringProperty<Contact> mobile2{8};
    static constexpr StringProperty<Contact> fullName{5};
    static constexpr StringListProperty<Contact> typeList{4};
};

} // namespace dv
