/*
 * Holds the fixed table of routes, finds rows by name or by path, and turns a location's query
 * parameter into a typed value. A name lookup supplies the path a location is built from; opening
 * that location finds the row again by its path and decodes the parameter as the row says. The
 * decoding decides which alternative the variant holds, so a page has to read it with the matching
 * reader below. The rows are constants with static storage, so pointers to them stay valid for the
 * whole run.
 */
#include "shell/RouteTable.h"

#include "common/routing/RouteArguments.h"

#include <array>

namespace dv {

namespace {

using D = RouteDecoding;

// One row per route: name, main path, tab path, parameter, decoding. A path is a full
// path: no route is nested under another.
constexpr std::array<RouteEntry, 40> kRoutes{{
    {u"splash", u"/", u"/", u"", D::none},
    {u"main", u"/main", u"/main", u"openDoor", D::flagTrue},
    {u"login", u"/login", u"/login", u"add_account", D::flagPresent},
    {u"file", u"/main/file", u"/file", u"query", D::text},
    {u"dravonel", u"/main/dravonel", u"/dravonel", u"shelves_id", D::integer},
    {u"profile", u"/main/profile", u"/profile", u"", D::none},
    {u"image_cropper", u"/main/image_cropper", u"/main/image_cropper", u"image_path", D::textOrEmpty},
    {u"file_list", u"/main/file_list", u"/file_list", u"query", D::textOrEmpty},
    {u"file_log", u"/main/file_list/file_log", u"/main/file_list/file_log", u"query", D::textOrEmpty},
    {u"map", u"/main/map", u"/map", u"query", D::text},
    {u"hashtag", u"/main/hashtag", u"/hashtag", u"", D::none},
    {u"district", u"/main/district", u"/district", u"", D::none},
    {u"sms_provider", u"/main/sms_provider", u"/sms_provider", u"", D::none},
    {u"shelves", u"/main/shelves", u"/shelves", u"query", D::text},
    {u"settings", u"/main/settings", u"/settings", u"", D::none},
    {u"customize_form", u"/main/settings/customize_form", u"/main/settings/customize_form", u"", D::none},
    {u"file_details", u"/main/file_list/file_details", u"/file_details", u"params", D::text},
    {u"my_agency", u"/main/my_agency", u"/my_agency", u"", D::none},
    {u"dravonel_create", u"/main/dravonel_create", u"/main/dravonel_create", u"shelves_id", D::text},
    {u"agent", u"/main/my_agency/agent", u"/main/my_agency/agent", u"query", D::textOrNothing},
    {u"filter", u"/main/filter", u"/filter", u"query", D::textOrNothing},
    {u"notes", u"/main/notes", u"/notes", u"", D::none},
    {u"note_create", u"/main/notes/note_create", u"/main/notes/note_create", u"query", D::textOrEmpty},
    {u"task_create", u"/main/notes/task_create", u"/main/notes/task_create", u"query", D::textOrEmpty},
    {u"report", u"/main/report", u"/report", u"query", D::textOrEmpty},
    {u"lock", u"/main/settings/lock", u"/main/settings/lock", u"", D::none},
    {u"contact_list", u"/main/contact_list", u"/contact_list", u"", D::none},
    {u"dravonel_select", u"/main/dravonel_select", u"/dravonel_select", u"shelves_id", D::text},
    {u"settings_design", u"/main/settings/design", u"/main/settings/design", u"", D::none},
    {u"file_note", u"/main/file/file_note", u"/main/file/file_note", u"query", D::text},
    {u"instagram", u"/main/file/instagram", u"/main/file/instagram", u"query", D::text},
    {u"print", u"/main/file/print", u"/main/file/print", u"fileId", D::text},
    {u"device_list", u"/main/device_list", u"/main/device_list", u"query", D::text},
    {u"friend", u"/main/file_list/friend", u"/main/file_list/friend", u"query", D::text},
    {u"match_filter", u"/main/file_list/match_filter", u"/main/file_list/match_filter", u"query", D::textOrEmpty},
    {u"channel", u"/main/channel", u"/main/channel", u"", D::none},
    {u"channel_settings", u"/main/channel/settings", u"/main/channel/settings", u"", D::none},
    {u"colleagues", u"/colleagues", u"/colleagues", u"", D::none},
    {u"chat_list", u"/chat_list", u"/chat_list", u"", D::none},
    {u"message_list", u"/chat_list/message_list", u"/chat_list/message_list", u"query", D::text},
}};

} // namespace

std::span<const RouteEntry> routeTable()
{
    // The span views the static array itself; nothing is copied.
    return kRoutes;
}

// The match is exact and case-sensitive, and an unknown name gives null, which callers have to
// check.
const RouteEntry *findRoute(QStringView name)
{
    for (const auto &route : kRoutes) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

// Compares whole paths, never prefixes, so a query must be cut off first. The router kind matters:
// "/file" finds the file route in a tab but nothing in the main router, where that route sits at
// "/main/file". The first matching row wins, so a path has to be unique within its column.
const RouteEntry *routeAtPath(QStringView path, RouterKind kind)
{
    for (const auto &route : kRoutes) {
        if (route.path(kind) == path)
            return &route;
    }
    return nullptr;
}

// Each decoding yields the same variant alternative whether or not the parameter is there, so a
// reader chosen for the route fits in both cases.
RouteValue decodeRouteParameter(RouteDecoding decoding, const std::optional<QString> &rawText)
{
    switch (decoding) {
    case D::none:
        return std::monostate{};
    case D::text:
        // A missing parameter becomes the four-letter text "null", which a page cannot tell from a
        // parameter that really says "null".
        return rawText.value_or(QStringLiteral("null"));
    case D::textOrEmpty:
        return rawText.value_or(QString());
    case D::textOrNothing:
        // The optional is passed on whole, so a missing parameter stays distinct from an empty
        // one.
        return rawText;
    case D::integer: {
        if (!rawText)
            return std::optional<qint64>();
        bool ok = false;
        // Base 10 is fixed: "12" gives 12 and "010" gives 10, while "0x10", "12a", an empty text
        // or a number beyond 64 bits clears ok and gives no value.
        const qint64 number = rawText->toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::optional<qint64>();
    }
    case D::flagPresent:
        // Even the text "false" reads as true here.
        return rawText.has_value();
    case D::flagTrue:
        // The comparison is case-sensitive, so "True" and "1" both read as false.
        return rawText.has_value() && *rawText == u"true";
    }
    // Reached only by a value outside the enumerators; every named decoding has returned above.
    return std::monostate{};
}

RouteValue decodeRouteLocation(const RouteEntry &route, const QString &location)
{
    // Such a row has an empty parameter name, so the location is not searched at all.
    if (route.decoding == D::none)
        return std::monostate{};
    return decodeRouteParameter(route.decoding, routeArgument(location, route.parameter.toString()));
}

// A missing optional text, a number and a flag all come out as an empty string;
// routeOptionalText() keeps missing and empty apart.
QString routeText(const RouteValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *optional = std::get_if<std::optional<QString>>(&value))
        return optional->value_or(QString());
    return {};
}

// Under the text and textOrEmpty decodings the result always has a value, since the substitute for
// a missing parameter was already put in while decoding.
std::optional<QString> routeOptionalText(const RouteValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *optional = std::get_if<std::optional<QString>>(&value))
        return *optional;
    return std::nullopt;
}

// No value can mean a missing parameter, a text that is not a number, or a route with another
// decoding.
std::optional<qint64> routeInteger(const RouteValue &value)
{
    if (const auto *number = std::get_if<std::optional<qint64>>(&value))
        return *number;
    return std::nullopt;
}

bool routeFlag(const RouteValue &value)
{
    // get_if gives null for another alternative, where std::get would throw, so a route without a
    // flag reads as false.
    const auto *flag = std::get_if<bool>(&value);
    return flag && *flag;
}

} // namespace dv
