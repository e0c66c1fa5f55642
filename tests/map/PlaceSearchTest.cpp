/*
 * Checks the place search from the request it sends to the records and labels made from the
 * answer. Fixture tests run PlaceSearchService against a local server, look up the request that
 * server recorded, and seed its placeSearch data to change the status or body of the next answers.
 * Other checks give text straight to PlaceSearchClient::readAnswer or build addresses by hand, so
 * parsing and labelling are also tested with no request between. Throughout, an empty optional
 * means the search failed, while an empty list means it worked and found nothing.
 */
#include "LocalServer.h"
#include "TestHelpers.h"

#include "map/PlaceSearchClient.h"
#include "map/PlaceSearchService.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::StringLiterals;
namespace json = boost::json;

namespace {

class PlaceSearchTest : public LocalServerTest {
protected:
    // The search to its end, waited for on the event loop.
    std::optional<std::vector<PlaceSearchResult>> search(const QString &text)
    {
        // Two layers: the outer optional says whether the coroutine has ended, the inner one is
        // its answer. A failed search therefore still ends the wait, with the outer set and the
        // inner empty.
        std::optional<std::optional<std::vector<PlaceSearchResult>>> out;
        // The lambda is a named local because its coroutine reads the captures through the closure
        // after it resumes; a temporary closure would be gone by then. The service itself is a
        // temporary that lives until the co_await expression is complete.
        auto run = [&]() -> QCoro::Task<> { out = co_await PlaceSearchService(server.baseUrl()).search(text); };
        run();
        EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, kPatience));
        // A search that ran out of patience comes back as none, like a failed one, but the
        // expectation above has already marked the test as failed.
        return out.value_or(std::nullopt);
    }
    json::object lastSearch() const
    {
        // Each match overwrites the one before, so the latest search wins and requests to other
        // paths are passed over. With no search recorded the object stays empty, and at() on it
        // throws.
        json::object last;
        for (const auto &request : server.requests()) {
            if (request.at("path").as_string() == "/search.php")
                last = request.as_object();
        }
        return last;
    }
};

TEST_F(PlaceSearchTest, TheFiveParametersGoInOrderWithTheTextAsOneEncodedValue)
{
    // The text holds the signs that have a meaning in an address: & would start a new parameter, #
    // a fragment, and + may be read back as a space.
    const QString text = u8("تهران ونک & پارک+1 #2=?");
    const auto places = search(text);
    ASSERT_TRUE(places);
    const json::object request = lastSearch();
    const std::string url(request.at("url").as_string());
    // rfind with position 0 can match only at the start, so this is a prefix test. It fixes the
    // order of the parameters and leaves the encoded text, which comes last, to the check below.
    EXPECT_EQ(url.rfind("/search.php?format=json&accept-language=fa&addressdetails=1&limit=5&q=", 0), 0u) << url;
    // The server reads back exactly the text, every sign of it a part of the one value.
    EXPECT_EQ(request.at("query").at("q").as_string(), text.toStdString());
    // Counts the keys the server parsed: an & let through unencoded would split the text and add
    // another.
    EXPECT_EQ(request.at("query").as_object().size(), 5u);
    const auto &headers = request.at("headers").as_object();
    EXPECT_FALSE(headers.contains("authorization"));
    // A base address with a path of its own keeps that path before /search.php. The three letters
    // of the text take two UTF-8 bytes each, hence six percent escapes.
    EXPECT_EQ(PlaceSearchClient(u"https://geo.example.test/nominatim"_qs).searchAddress(u8("ونک")).toString(QUrl::FullyEncoded),
              u"https://geo.example.test/nominatim/search.php?format=json&accept-language=fa&addressdetails=1&limit=5&q=%D9%88%D9%86%DA%A9"_qs);
}

TEST_F(PlaceSearchTest, PlacesComeInTheServiceOrderAtMostFive)
{
    const auto places = search(u8("تهران"));
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 5u);
    EXPECT_EQ((*places)[0].displayName, u8("ونک، خیابان ملاصدرا، تهران، ایران"));
    // A point holds the latitude as x and the longitude as y.
    EXPECT_EQ((*places)[0].point(), QPointF(35.7575, 51.4098));
    EXPECT_EQ((*places)[0].address.neighbourhood, u8("ونک"));
    EXPECT_EQ(placeLabel((*places)[0].address), u8("ونک - خیابان ملاصدرا"));
    // Nothing found is an empty list, not a failure.
    const auto none = search(u8("آتلانتیس"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(PlaceSearchTest, AFailureOrAnAnswerThatIsNoListOfPlacesIsNone)
{
    struct Case {
        const char *name;
        json::object faults;
        bool failed;
        std::size_t count;
    };
    // One bad record fails the whole answer, as does a body that is not a list. A body of no bytes
    // counts as an empty list, and a latitude must be a string but need not read as a number.
    const Case cases[] = {
        {"an error status", {{"status", 500}}, true, 0},
        {"an object", {{"body", "{\"error\":1}"}}, true, 0},
        {"not JSON", {{"body", "<html>"}}, true, 0},
        {"a latitude that is a number", {{"body", R"([{"lat":35.7,"lon":"51.4","display_name":"x","address":{}}])"}}, true, 0},
        {"no address", {{"body", R"([{"lat":"35.7","lon":"51.4","display_name":"x"}])"}}, true, 0},
        {"a list of texts", {{"body", R"(["x"])"}}, true, 0},
        {"no body", {{"body", ""}}, false, 0},
        {"an empty list", {{"body", "[]"}}, false, 0},
        {"a place whose latitude reads as no number",
         {{"body", R"([{"lat":"north","lon":"51.4","display_name":"x","address":{"village":"کن"}}])"}}, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.seed(json::object{{"data", {{"placeSearch", c.faults}}}}));
        const auto places = search(u8("ونک"));
        // The count is compared only when a list came back; for the failing cases it is a filler.
        EXPECT_EQ(!places, c.failed);
        if (places) {
            EXPECT_EQ(places->size(), c.count);
        }
    }
    // The latitude is kept as it came; only its point is none.
    const auto odd = PlaceSearchClient::readAnswer(
        R"([{"lat":"north","lon":"51.4","display_name":"x","address":{"village":"کن"}}])");
    ASSERT_TRUE(odd && odd->size() == 1);
    EXPECT_FALSE((*odd)[0].point());
    // No address to ask: no request at all.
    EXPECT_FALSE(PlaceSearchClient(QString()).searchAddress(u8("ونک")).isValid());
}

// A geocoder that ignores the limit: the first five places are kept as they come and what
// follows them is not read, not even a broken tail.
TEST_F(PlaceSearchTest, AnAnswerLongerThanTheLimitKeepsItsFirstPlacesUnreadBeyondThem)
{
    // With a one-digit number a place is 61 characters long, which the cut at 100 further down
    // relies on.
    const auto placeText = [](int i) {
        return R"({"lat":"35","lon":"51","display_name":"place )" + std::to_string(i) + R"(","address":{}})";
    };
    const auto listOf = [&](int count) {
        std::string body = "[";
        for (int i = 0; i < count; ++i)
            body += (i ? "," : "") + placeText(i);
        return body + "]";
    };
    // About 1.8 million bytes. It has to stay under the size limit for answers, so that the case
    // tests the limit on places and not the one on bytes.
    const std::string many = listOf(28000);
    ASSERT_LT(qint64(many.size()), PlaceSearchClient::kLargestAnswer); // all of it comes in
    struct Case {
        const char *name;
        std::string body;
        std::size_t count;
    };
    // The broken tails are made by dropping the closing bracket of a full list of five and adding
    // text that is not valid JSON. Reading must already have stopped there for these cases to
    // pass.
    const Case cases[] = {
        {"28 000 places", many, 5},
        {"six places", listOf(6), 5},
        {"five places", listOf(5), 5},
        {"three places", listOf(3), 3},
        {"three places and a line break", listOf(3) + " \r\n", 3},
        {"a broken sixth place", listOf(5).substr(0, listOf(5).size() - 1) + R"(,{"lat":)", 5},
        {"anything after the fifth place", listOf(5).substr(0, listOf(5).size() - 1) + ",<html>", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every body is read twice, directly and through the server, and both ways must give the
        // same places.
        const auto read = PlaceSearchClient::readAnswer(QByteArray::fromStdString(c.body));
        ASSERT_TRUE(server.seed(json::object{{"data", {{"placeSearch", {{"body", c.body}}}}}}));
        const auto fetched = search(u8("ونک"));
        for (const auto &places : {read, fetched}) {
            ASSERT_TRUE(places);
            ASSERT_EQ(places->size(), c.count);
            for (std::size_t i = 0; i < c.count; ++i)
                EXPECT_EQ((*places)[i].displayName, u"place "_s + QString::number(i));
        }
    }
    // A shorter limit keeps fewer; a list that breaks before it is full stays a failure.
    const auto one = PlaceSearchClient::readAnswer(QByteArray::fromStdString(many), 1);
    ASSERT_TRUE(one && one->size() == 1);
    EXPECT_EQ((*one)[0].point(), QPointF(35, 51));
    // The first 100 characters hold the bracket, the first place of 61, a comma and 37 characters
    // of the second place, so the list breaks before its limit.
    EXPECT_FALSE(PlaceSearchClient::readAnswer(QByteArray::fromStdString(listOf(3).substr(0, 100))));
    // Below the limit the text after the list is still checked: a line break passes in the table
    // above, a second bracket does not.
    EXPECT_FALSE(PlaceSearchClient::readAnswer(QByteArray::fromStdString(listOf(3) + "]")));
}

// The label joins two parts with " - ": the neighbourhood, or else the district, then the first
// found of road, hamlet and village. The separator stays when the first part is missing, so a
// village alone gives " - کن". City and country add nothing.
TEST(PlaceLabel, TheNeighbourhoodThenTheRoadHamletOrVillage)
{
    struct Case {
        const char *name;
        PlaceAddress address;
        const char *label;
    };
    const auto t = [](const char *s) { return std::optional<QString>(u8(s)); };
    const Case cases[] = {
        {"neighbourhood and road", {.road = t("ولیعصر"), .neighbourhood = t("ونک")}, "ونک - ولیعصر"},
        {"the district stands in for the neighbourhood", {.road = t("شریعتی"), .district = t("منطقه ۳")}, "منطقه ۳ - شریعتی"},
        {"the road before the hamlet", {.hamlet = t("کلاک"), .village = t("کن"), .road = t("جاده")}, " - جاده"},
        {"the hamlet before the village", {.hamlet = t("کلاک"), .village = t("کن")}, " - کلاک"},
        {"a village alone", {.village = t("کن")}, " - کن"},
        {"nothing of these", {.city = t("تهران"), .country = t("ایران")}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeLabel(c.address), u8(c.label));
    }
}

TEST(PlaceRecords, ReadAndWrittenWithTheServiceKeys)
{
    const auto places = PlaceSearchClient::readAnswer(
        R"([{"place_id":1,"lat":"35.7","lon":"51.4","display_name":"ونک","address":{"road":"ملاصدرا","country_code":"ir"}}])");
    ASSERT_TRUE(places && places->size() == 1);
    // The place_id is not kept, address fields that were absent are not written as nulls, and the
    // coordinates go out as the same strings that came in.
    EXPECT_EQ(json::serialize((*places)[0].toJson()),
              R"({"lat":"35.7","lon":"51.4","display_name":"ونک","address":{"road":"ملاصدرا","country_code":"ir"}})");
}

} // namespace
