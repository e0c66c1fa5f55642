/*
 * Checks that arguments survive the trip into a location string and back. Helpers turn JSON
 * objects or plain values into named arguments, routeLocation writes them after the path as an
 * escaped query, and the readers take one argument out again as text or as a JSON object. A
 * missing argument, an empty one and broken JSON must stay distinct or read as none, as each test
 * requires.
 */
#include "common/routing/RouteArguments.h"

#include "QtPrinters.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

TEST(RouteArguments, RecordsTravelAsJsonInTheirKeyOrder)
{
    boost::json::object args;
    args["page_type"] = "dravonel";
    args["trade_type"] = 1;
    // The name mixes Persian letters, given as UTF-8 bytes, with characters that have a meaning in
    // a URL. Left unescaped, the & would end the argument and the # would cut off the rest.
    args["dravonelName"] = "\xd9\x88\xd9\x86\xda\xa9 & co=+%#?";
    args["filters"] = boost::json::array{};
    const RouteArguments arguments = queryArguments(args);
    ASSERT_EQ(arguments.size(), 1);
    const QString text = arguments.value(u"query"_s).toString();
    // The text must match to the letter, so the keys keep the order in which they were added.
    EXPECT_EQ(text, QString::fromUtf8(R"({"page_type":"dravonel","trade_type":1,"dravonelName":"ونک & co=+%#?","filters":[]})"));

    const QString location = routeLocation(u"/file_list"_s, arguments);
    EXPECT_TRUE(location.startsWith(u"/file_list?query="_s));
    EXPECT_FALSE(location.contains(u' '));
    EXPECT_EQ(routeArgument(location, u"query"_s), text);
    const auto back = routeJsonArgument(location, u"query"_s);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, args);
}

TEST(RouteArguments, AnEmptyObjectIsStillAnArgument)
{
    const QString location = routeLocation(u"/map"_s, emptyQueryArguments());
    // The braces of the empty object are percent-encoded, and decoding gives {} back, so the page
    // still receives an argument.
    EXPECT_EQ(location, u"/map?query=%7B%7D"_s);
    EXPECT_EQ(routeArgument(location, u"query"_s), u"{}"_s);
    EXPECT_EQ(routeJsonArgument(location, u"query"_s), boost::json::object());
}

TEST(RouteArguments, NoArgumentsGiveNoQuery)
{
    EXPECT_EQ(routeLocation(u"/contact_list"_s), u"/contact_list"_s);
    // An absent argument reads as nullopt, which differs from one that is present but empty.
    EXPECT_EQ(routeArgument(u"/contact_list"_s, u"query"_s), std::nullopt);
}

TEST(RouteArguments, PlainTextArguments)
{
    struct Case { RouteArguments arguments; const char16_t *key; QString text; };
    const Case cases[] = {
        {shelvesIdArguments(42), u"shelves_id", u"42"_s},
        {imagePathArguments(u"/tmp/عکس 1.jpg"_s), u"image_path", u"/tmp/عکس 1.jpg"_s},
        {fileIdArguments(u"65a1f0"_s), u"fileId", u"65a1f0"_s},
        {fileIdArguments(QString()), u"fileId", QString()},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString());
        const QString location = routeLocation(u"/print"_s, c.arguments);
        const auto back = routeArgument(location, key);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.text);
    }
}

TEST(RouteArguments, ParamsOfTheFileDetails)
{
    boost::json::object query{{"channel_page", 1}, {"current_id", "x"}, {"page", 0}};
    const QString location = routeLocation(u"/file_details"_s, paramsArguments(query));
    EXPECT_EQ(routeJsonArgument(location, u"params"_s), query);
    // The object travels under params, and a reader that asks for query must find nothing.
    EXPECT_EQ(routeArgument(location, u"query"_s), std::nullopt);
}

TEST(RouteArguments, BrokenJsonReadsAsNone)
{
    const QString location = routeLocation(u"/filter"_s, {{u"query"_s, u"{not json"_s}});
    EXPECT_EQ(routeJsonArgument(location, u"query"_s), std::nullopt);
    // An array is valid JSON, but the reader gives back only objects, so this also reads as none.
    const QString array = routeLocation(u"/filter"_s, {{u"query"_s, u"[1,2]"_s}});
    EXPECT_EQ(routeJsonArgument(array, u"query"_s), std::nullopt);
}

} // namespace
