#pragma once

#include <QtCore/QtGlobal>

#include <array>

namespace dv {

// The rights that an account's manager grants an agent, as bits of the user's `access`.
// `unknown` is no right: its value is never granted and the access editor leaves it out.
enum class AgentAccess : qint64 {
    add = 2,
    edit = 4,
    remove = 8,
    advancedSearch = 2048,
    sensitiveInfo = 16,
    phoneBook = 32,
    loginWithDesktop = 64,
    loginWithAndroid = 128,
    loginWithIOS = 256,
    lockDevice = 1024,
    unknown = 1000,
};

// Every value in declaration order.
inline constexpr std::array<AgentAccess, 11> kAgentAccessValues{
    AgentAccess::add,           AgentAccess::edit,          AgentAccess::remove,
    AgentAccess::advancedSearch, AgentAccess::sensitiveInfo, AgentAccess::phoneBook,
    AgentAccess::loginWithDesktop, AgentAccess::loginWithAndroid, AgentAccess::loginWithIOS,
    AgentAccess::lockDevice,    AgentAccess::unknown,
};

constexpr qint64 bitValueOf(AgentAccess access) { return static_cast<qint64>(access); }

// True when every bit of the right is set in the access integer.
constexpr bool isSetIn(AgentAccess access, qint64 bits)
{
    const qint64 mask = bitValueOf(access);
    return (bits & mask) == mask;
}

} // namespace dv
