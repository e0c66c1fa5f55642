#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct City;
struct FormToggle;
struct Location;
struct PersonalInfo;

// A person who can act in the program: an account (UserType user, no parent) or an agent of an
// account (UserType agent, whose parent is the account). The tokens are plain here and sealed
// in the record.
struct User {
    qint64 id = 0;
    std::optional<QString> serverId;
    ToOne<User> parent;
    std::optional<QString> mobile;
    std::optional<QString> fullName;
    std::optional<QString> businessName;
    std::optional<QString> unionCode;
    std::optional<QString> image;
    std::optional<qint64> access;
    ToOne<City> city;
    ToOne<Location> location;
    ToOne<PersonalInfo> info;
    qint64 expireDate = 0;
    qint64 balance = 0;
    bool current = false;
    bool loggedIn = false;
    std::optional<QString> description;
    std::optional<bool> syncData = false;
    qint64 updatedDate = 0;
    std::optional<bool> identityVerified;
    std::optional<AgentType> agentType;
    std::optional<UserType> userType;
    // Plain in memory; the record holds them sealed with the installation key.
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    qint64 status = 1;
    std::optional<bool> sms_active = false;
    std::optional<qint64> email_verified = 0;
    ToMany<FormToggle> invisibleToggles;

    // Never stored: the colleague and agency lists mark the users picked with it.
    bool selected = false;

    std::optional<qint64> dbAgentType() const { return dbCodeOf(agentType); }
    void setDbAgentType(std::optional<qint64> code) { agentType = valueOfDbCode<AgentType>(code); }
    std::optional<qint64> dbUserType() const { return dbCodeOf(userType); }
    void setDbUserType(std::optional<qint64> code) { userType = valueOfDbCode<UserType>(code); }

    friend bool operator==(const User &a, const User &b) { return a.id == b.id; }
};

// Query property handles.
struct User_ {
    static constexpr IntegerProperty<User> id{1};
    static constexpr StringProperty<User> serverId{2};
    static constexpr ToOneProperty<User, User> parentId{3};
    static constexpr StringProperty<User> fullName{5};
    static constexpr IntegerProperty<User> expireDate{14};
    static constexpr BoolProperty<User> current{16};
    static constexpr BoolProperty<User> loggedIn{17};
    static constexpr IntegerProperty<User> dbAgentType{22};
    static constexpr IntegerProperty<User> dbUserType{23};
    static constexpr StringProperty<User> accessToken{24};
    static constexpr StringProperty<User> refreshToken{25};
};

} // namespace dv
