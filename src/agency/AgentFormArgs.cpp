/*
 * Builds the argument of the agency user form from a stored user or from JSON text, and writes it
 * back as JSON. Reading and writing use the same seven keys, and the member type travels as a
 * number through a pair of mapping functions that must stay each other's inverse. Text that does
 * not read falls back to the struct's defaults, so a caller gets a usable argument without
 * handling parse errors.
 */
#include "agency/AgentFormArgs.h"

#include "server/JsonFields.h"

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv {

// An unknown type falls in with secretary and vice-manager and starts with 3070.
qint64 defaultAccessOf(AgentType type)
{
    return type == AgentType::agent ? AgentFormArgs::kAgentDefaultAccess : AgentFormArgs::kOtherDefaultAccess;
}

AgentType agentTypeOfFormCode(qint64 code)
{
    switch (code) {
    case 0: return AgentType::agent;
    case 1: return AgentType::secretary;
    case 2: return AgentType::viceManager;
    default: return AgentType::unknown;
    }
}

qint64 formCodeOf(AgentType type)
{
    switch (type) {
    case AgentType::agent: return 0;
    case AgentType::secretary: return 1;
    case AgentType::viceManager: return 2;
    case AgentType::unknown: break;
    }
    // 1000 lies outside the codes 0 to 2, so an unknown type written here reads back as unknown.
    return 1000;
}

AgentFormArgs AgentFormArgs::ofMember(const User &member)
{
    AgentFormArgs args;
    args.isEditing = true;
    args.type = member.agentType.value_or(AgentType::agent);
    args.access = member.access.value_or(kAgentDefaultAccess);
    args.agentId = member.serverId.value_or(QString());
    args.fullName = member.fullName.value_or(QString());
    args.mobile = member.mobile.value_or(QString());
    args.image = member.image.value_or(QString());
    return args;
}

AgentFormArgs AgentFormArgs::ofFoundUser(const User &user)
{
    // Takes over the member's fields and fallbacks; the form differs just in its editing flag.
    AgentFormArgs args = ofMember(user);
    args.isEditing = false;
    return args;
}

AgentFormArgs AgentFormArgs::fromJsonText(const QString &text)
{
    AgentFormArgs args;
    json::object record;
    try {
        const QByteArray utf8 = text.toUtf8();
        json::value value = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        if (!value.is_object())
            return args;
        // Moved out because the parsed value ends with the try block, while the readers below
        // still need the record.
        record = std::move(value.get_object());
    } catch (const std::exception &) {
        return args;
    }
    // Each key is read on its own, so one of the wrong type costs just its own field. With a text
    // for "type" and 5 for "access", the type stays agent and the access becomes 5.
    const auto read = [&record](const char *key, auto apply) {
        try {
            apply(key);
        } catch (const JsonTypeError &) {
        }
    };
    read("is_editing", [&](const char *key) { args.isEditing = jsonBool(record, key); });
    read("type", [&](const char *key) { args.type = agentTypeOfFormCode(jsonInt(record, key)); });
    read("access", [&](const char *key) { args.access = jsonInt(record, key); });
    read("agent_id", [&](const char *key) { args.agentId = jsonString(record, key); });
    read("full_name", [&](const char *key) { args.fullName = jsonString(record, key); });
    read("mobile", [&](const char *key) { args.mobile = jsonString(record, key); });
    read("image", [&](const char *key) { args.image = jsonString(record, key); });
    return args;
}

json::object AgentFormArgs::toJson() const
{
    return json::object{{"is_editing", isEditing},
                        {"type", formCodeOf(type)},
                        {"access", access},
                        {"agent_id", toJsonString(agentId)},
                        {"full_name", toJsonString(fullName)},
                        {"mobile", toJsonString(mobile)},
                        {"image", toJsonString(image)}};
}

} // namespace dv
