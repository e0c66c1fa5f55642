#pragma once

#include "store/entities/StoredEnum.h"

namespace dv {

// The code every stored enumeration writes for its value `unknown`; the server knows
// it as such, so it is never one of a table's own codes.
inline constexpr qint64 kUnknownEnumCode = 1000;

enum class UserType { agent, user, unknown };
enum class AgentType { agent, secretary, viceManager, unknown };
enum class AdStatus { unpublished, published, edited, suspended, unknown };
enum class MessageType { text, voice, image, video, unknown };
enum class MatchTagType { notSuitable, visited, partPaid, unknown };
enum class DravonelListType { normal, large, xLarge, unknown };
enum class ScrollEntityType { dravonel, chat, unknown };

template <>
struct EnumTraits<UserType> {
    static constexpr std::string_view typeName = "UserType";
    static constexpr std::array<EnumEntry<UserType>, 3> entries{{
        {UserType::agent, 200, "agent"},
        {UserType::user, 100, "user"},
        {UserType::unknown, kUnknownEnumCode, "unknown"},
    }};
};

template <>
struct EnumTraits<AgentType> {
    static constexpr std::string_view typeName = "AgentType";
    static constexpr std::array<EnumEntry<AgentType>, 4> entries{{
        {AgentType::agent, 0, "agent"},
        {AgentType::secretary, 1, "secretary"},
        {AgentType::viceManager, 2, "viceManager"},
        {AgentType::unknown, kUnknownEnumCode, "unknown"},
    }};
};

template <>
struct EnumTraits<AdStatus> {
    static constexpr std::string_view typeName = "AdStatus";
    static constexpr std::array<EnumEntry<AdStatus>, 5> entries{{
        {AdStatus::unpublished, 0, "unpublished"},
        {AdStatus::published, 1, "published"},
        {AdStatus::edited, 2, "edited"},
        {AdStatus::suspended, 3, "suspended"},
        {AdStatus::unknown, kUnknownEnumCode, "unknown"},
    }};
};

template <>
struct EnumTraits<MessageType> {
    static constexpr std::string_view typeName = "MessageType";
    static constexpr std::array<EnumEntry<MessageType>, 5> entries{{
        {MessageType::text, 1, "text"},
        {MessageType::voice, 2, "voice"},
        {MessageType::image, 3, "image"},
        {MessageType::video, 4, "video"},
        {MessageType::unknown, kUnknownEnumCode, "unknown"},
    }};
};

template <>
struct EnumTraits<MatchTagType> {
    static constexpr std::string_view typeName = "MatchTagType";
    static constexpr std::array<EnumEntry<MatchTagType>, 4> entries{{
        {MatchTagType::notSuitable, 1, "notSuitable"},
        {MatchTagType::visited, 2, "visited"},
        {MatchTagType::partPaid, 3, "partPaid"},
        {MatchTagType::unknown, kUnknownEnumCode, "unknown"},
    }};
};

template <>
struct EnumTraits<DravonelListType> {
    static constexpr std::string_view typeName = "DravonelListType";
    static constexpr std::array<EnumEntry<DravonelListType>, 4> entries{{
        {DravonelListType::normal, 0, "normal"},
        {DravonelListType::large, 1, "large"},
        {DravonelListType::xLarge, 2, "xLarge"},
        // Written back as 0, so an unknown size is stored as `normal`.
        {DravonelListType::unknown, 0, "unknown"},
    }};
};

template <>
struct EnumTraits<ScrollEntityType> {
    static constexpr std::string_view typeName = "ScrollEntityType";
    static constexpr std::array<EnumEntry<ScrollEntityType>, 3> entries{{
        {ScrollEntityType::dravonel, 0, "dravonel"},
        {ScrollEntityType::chat, 1, "chat"},
        {ScrollEntityType::unknown, kUnknownEnumCode, "unknown"},
    }};
};

} // namespace dv
