#pragma once

#include "store/entities/Enumerations.h"
#include "store/entities/User.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <boost/json/object.hpp>

namespace dv {

// The argument of the agency user form (route agent), JSON under "query" with all seven
// keys in this order.
struct AgentFormArgs {
    // The rights a new member of each type starts with; bit 512 belongs to no right and
    // is kept as the server has always had it.
    static constexpr qint64 kAgentDefaultAccess = 960;
    static constexpr qint64 kOtherDefaultAccess = 3070;

    bool isEditing = false;
    AgentType type = AgentType::agent;
    qint64 access = kAgentDefaultAccess;
    QString agentId;
    QString fullName;
    QString mobile;
    QString image;

    // A member to edit (its type, else agent; its rights, else 960).
    static AgentFormArgs ofMember(const User &member);
    // A user found by mobile, to add as a new member: agent and 960 unless it carries others.
    static AgentFormArgs ofFoundUser(const User &user);
    // What a text gives that is no JSON object, or has a key of another type: the
    // defaults for the keys that do not read. A type code other than 0, 1 and 2 is unknown.
    static AgentFormArgs fromJsonText(const QString &text);
    boost::json::object toJson() const;

    bool operator==(const AgentFormArgs &) const = default;
};

// The rights a member of the type starts with.
qint64 defaultAccessOf(AgentType type);
// 0 agent, 1 secretary, 2 vice-manager; unknown for any other code.
AgentType agentTypeOfFormCode(qint64 code);
// The code sent for a type (1000 for unknown).
qint64 formCodeOf(AgentType type);

// What the user form hands back to the page that opened it: the member as stored.
struct SavedAgent {
    User user;
};

} // namespace dv

Q_DECLARE_METATYPE(dv::SavedAgent)
