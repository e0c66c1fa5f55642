/*
 * Checks the static route table and the functions that look routes up and decode their parameters,
 * with no pages or navigators involved. The first test holds the table to its overall rules, the
 * second resolves paths for the main and the tab router, and the last two turn a raw parameter or
 * a whole location into a typed value. The expectations are tables of cases, so a new route or
 * decoding usually means new rows and new totals here.
 */
#include "shell/RouteTable.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace dv {
namespace {

TEST(RouteTable, FortyRoutesWithUniqueNamesAndPathsInBothTables)
{
    const auto table = routeTable();
    ASSERT_EQ(table.size(), 40u);
    // Sets drop duplicates, so a set smaller than the table means that two routes share a name or
    // a path within one router.
    QSet<QString> names, mainPaths, tabPaths;
    int tabRoots = 0;
    for (const auto &route : table) {
        names << route.name.toString();
        mainPaths << route.mainPath.toString();
        tabPaths << route.tabPath.toString();
        // Where the two paths differ, the tab router has the route at "/" + its name.
        if (route.mainPath != route.tabPath) {
            EXPECT_EQ(route.tabPath.toString(), u'/' + route.name.toString()) << route.name.toString().toStdString();
            // Counts the routes whose paths differ between the routers. With 40 routes and 17 of
            // these, the other 23 have one path that serves both.
            ++tabRoots;
        }
        // A route names a parameter exactly when it says how to decode it; having one without the
        // other is an error in the table.
        EXPECT_EQ(route.parameter.isEmpty(), route.decoding == RouteDecoding::none);
    }
    EXPECT_EQ(names.size(), 40);
    EXPECT_EQ(mainPaths.size(), 40);
    EXPECT_EQ(tabPaths.size(), 40);
    EXPECT_EQ(tabRoots, 17);
    EXPECT_EQ(table.front().name, u"splash");
    EXPECT_EQ(table.back().name, u"message_list");
}

// The same path can exist in one router and not in the other: "/file_list" belongs to the tab
// router, "/main/file_list" to the main one. The settings_design row finds a "/main" path in the
// tab router, as that route has the same path in both.
TEST(RouteTable, PathsResolveToTheirRouteInEachRouter)
{
    struct Case {
        const char16_t *path;
        RouterKind kind;
        const char16_t *route; // nullptr: no route there
    };
    const Case cases[] = {
        {u"/file_list", RouterKind::tab, u"file_list"},
        {u"/main/file_list", RouterKind::main, u"file_list"},
        {u"/file_list", RouterKind::main, nullptr},
        {u"/main/file_list", RouterKind::tab, nullptr},
        {u"/", RouterKind::tab, u"splash"},
        {u"/main", RouterKind::main, u"main"},
        {u"/main/file_list/file_details", RouterKind::main, u"file_details"},
        {u"/file_details", RouterKind::tab, u"file_details"},
        {u"/main/settings/design", RouterKind::tab, u"settings_design"},
        {u"/chat_list/message_list", RouterKind::main, u"message_list"},
        {u"/nowhere", RouterKind::main, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString());
        const RouteEntry *found = routeAtPath(QStringView(c.path), c.kind);
        // A path with no route must give nullptr and not some nearest match, such as "/nowhere"
        // falling back to "/".
        if (!c.route) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, QStringView(c.route));
    }
}

// The decodings differ mostly in how they treat a missing value: text gives the word "null",
// textOrEmpty an empty string, textOrNothing an empty optional. An integer must be a number as a
// whole, so "4a" gives nothing rather than 4. flagPresent ignores the value, while flagTrue
// accepts "true" and turns down "1".
TEST(RouteTable, ParametersDecodeAsTheirRouteSays)
{
    using V = RouteValue;
    // Not the same as a given but empty value, which textOrNothing keeps as an optional holding an
    // empty string.
    const std::optional<QString> missing;
    struct Case {
        const char *what;
        RouteDecoding decoding;
        std::optional<QString> raw;
        // Must have the exact type the decoding yields, because variants holding different
        // alternatives are unequal: an empty QString doesn't match an empty optional.
        V expected;
    };
    const Case cases[] = {
        {"text missing", RouteDecoding::text, missing, QStringLiteral("null")},
        {"text", RouteDecoding::text, QStringLiteral("{\"a\":1}"), QStringLiteral("{\"a\":1}")},
        {"text or empty missing", RouteDecoding::textOrEmpty, missing, QString()},
        {"text or nothing missing", RouteDecoding::textOrNothing, missing, std::optional<QString>()},
        {"text or nothing given empty", RouteDecoding::textOrNothing, QString(), std::optional<QString>(QString())},
        {"integer", RouteDecoding::integer, QStringLiteral("42"), std::optional<qint64>(42)},
        {"negative integer", RouteDecoding::integer, QStringLiteral("-3"), std::optional<qint64>(-3)},
        {"integer not a number", RouteDecoding::integer, QStringLiteral("4a"), std::optional<qint64>()},
        {"integer missing", RouteDecoding::integer, missing, std::optional<qint64>()},
        {"flag present with false", RouteDecoding::flagPresent, QStringLiteral("false"), true},
        {"flag present missing", RouteDecoding::flagPresent, missing, false},
        {"flag true", RouteDecoding::flagTrue, QStringLiteral("true"), true},
        {"flag true with 1", RouteDecoding::flagTrue, QStringLiteral("1"), false},
        {"flag true missing", RouteDecoding::flagTrue, missing, false},
        {"none", RouteDecoding::none, QStringLiteral("x"), std::monostate{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeRouteParameter(c.decoding, c.raw), c.expected);
    }
}

// The value is taken from the query and percent-decoded before the route's decoding is applied, so
// %7B%22page%22%3A1%7D arrives as {"page":1}. In the print row the "query" parameter isn't the
// route's own, so the result is the same "null" as for a missing text.
TEST(RouteTable, LocationsDecodeTheRoutesOwnParameter)
{
    struct Case {
        const char16_t *route;
        const char16_t *location;
        RouteValue expected;
    };
    const Case cases[] = {
        {u"login", u"/login?add_account=false", true},
        {u"login", u"/login", false},
        {u"main", u"/main", false},
        {u"main", u"/main?openDoor=true", true},
        {u"dravonel", u"/dravonel?shelves_id=7", std::optional<qint64>(7)},
        {u"dravonel", u"/dravonel?shelves_id=x", std::optional<qint64>()},
        {u"file_list", u"/file_list", QString()},
        {u"file", u"/file", QStringLiteral("null")},
        {u"file_details", u"/file_details?params=%7B%22page%22%3A1%7D", QStringLiteral("{\"page\":1}")},
        {u"filter", u"/filter", std::optional<QString>()},
        // Only the route's own parameter counts.
        {u"print", u"/main/file/print?query=1", QStringLiteral("null")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.location).toStdString());
        const RouteEntry *route = findRoute(QStringView(c.route));
        // The route is chosen by name and not from the location, and a misspelt name in a case row
        // would give null here.
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(decodeRouteLocation(*route, QString::fromUtf16(c.location)), c.expected);
    }
}

} // namespace
} // namespace dv
