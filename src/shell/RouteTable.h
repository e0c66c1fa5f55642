#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>
#include <span>
#include <variant>

namespace dv {

// How a route reads its one query parameter.
enum class RouteDecoding {
    none,          // the route takes no parameter
    text,          // the text; "null" when missing
    textOrEmpty,   // the text; "" when missing
    textOrNothing, // the text, or no value when missing
    integer,       // a decimal integer; no value when missing or not a number
    flagPresent,   // true whenever the parameter is there, whatever it says
    flagTrue,      // true only for the text "true"
};

// Which table a router is built from: the single-window router, or the router of
// one desktop tab (where the routes opened as tabs sit at "/" + their name).
enum class RouterKind { main, tab };

struct RouteEntry {
    QStringView name;
    QStringView mainPath;
    QStringView tabPath;
    QStringView parameter; // empty with RouteDecoding::none
    RouteDecoding decoding = RouteDecoding::none;

    QStringView path(RouterKind kind) const { return kind == RouterKind::main ? mainPath : tabPath; }
};

// The decoded parameter: none for a route without one, a text, an optional text, an
// optional integer, or a flag, as the route's decoding says.
using RouteValue = std::variant<std::monostate, QString, std::optional<QString>, std::optional<qint64>, bool>;

// Every route of the application, in table order.
std::span<const RouteEntry> routeTable();
const RouteEntry *findRoute(QStringView name);
// The route at a path (the location without its query) in one of the two tables.
const RouteEntry *routeAtPath(QStringView path, RouterKind kind);

// The parameter's text as the decoding reads it; rawText is none when the parameter is
// missing from the location.
RouteValue decodeRouteParameter(RouteDecoding decoding, const std::optional<QString> &rawText);

// The decoded value of a route's parameter read from a location.
RouteValue decodeRouteLocation(const RouteEntry &route, const QString &location);

// Readers for builders; each gives the natural empty value for another alternative.
QString routeText(const RouteValue &value);
std::optional<QString> routeOptionalText(const RouteValue &value);
std::optional<qint64> routeInteger(const RouteValue &value);
bool routeFlag(const RouteValue &value);

} // namespace dv
