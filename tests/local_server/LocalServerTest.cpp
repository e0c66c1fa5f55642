/*
 * Drives a local HTTP server over real requests and checks its protocol, its control routes and
 * the demo data set it offers. The plain fixture's tests steer the server by seeding accounts,
 * planning failures and resetting. The demo tests read the whole data set as one JSON document
 * from `__control/state`, then check that its records agree with each other. With
 * DV_DEMO_STRUCTURE defined, some tests also hold the form structure in that file against the
 * demo's rules and records. The kept-data tests start several servers one after the other on the
 * same data file, so each must stop before the next starts.
 */
#include "LocalServer.h"

#include <boost/json.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace json = boost::json;
using dv::test::LocalServer;
using dv::test::LocalServerTest;

namespace {

// Builds the one-header list that send() takes. A call without a token passes an empty list
// instead of calling this.
QList<std::pair<QByteArray, QByteArray>> bearer(const char *token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArray("Bearer ") + token}};
}

} // namespace

TEST(LocalServerFixture, StartsOnAFreePortAndStops)
{
    LocalServer a;
    // Both servers run at the same time, so a fixed port could not serve them both.
    LocalServer b;
    QString error;
    ASSERT_TRUE(a.start(false, &error)) << error.toStdString();
    ASSERT_TRUE(b.start(false, &error)) << error.toStdString();
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.send("GET", QStringLiteral("__control/requests")).status, 200);
    // Stopping one server must leave the other running, which shows that the two share no running
    // state.
    a.stop();
    EXPECT_FALSE(a.isRunning());
    EXPECT_TRUE(b.isRunning());
}

TEST_F(LocalServerTest, AnswersInTheEnvelopeOnVersionedPaths)
{
    // The server splits this address into three parts: "v2" becomes the number 2, the path keeps
    // neither version nor query, and "a=1" becomes the text "1" under "a".
    const auto answer = server.send("POST", QStringLiteral("v2/test/open/x?a=1"));
    ASSERT_EQ(answer.status, 200);
    const auto body = answer.json().as_object();
    for (const char *key : {"statusCode", "message", "data", "timestamp"})
        EXPECT_TRUE(body.contains(key)) << key;
    EXPECT_EQ(body.at("statusCode"), 200);
    EXPECT_EQ(body.at("data").at("version"), 2);
    EXPECT_EQ(body.at("data").at("path"), "test/open/x");
    EXPECT_EQ(body.at("data").at("query").at("a"), "1");
}

TEST_F(LocalServerTest, GatedRoutesNeedASeededBearerToken)
{
    // Without the seeded account the "tok-1" row could not answer 200, so a failed seed ends the
    // test here.
    ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"u1","mobile":"0912","access_token":"tok-1"}]})")));
    struct Case { const char *token; int status; };
    // A null token sends no header at all, while "wrong" sends a well-formed header that no
    // account holds. Both must give 401, and the envelope must repeat the HTTP status.
    const Case cases[] = {{nullptr, 401}, {"wrong", 401}, {"tok-1", 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token ? c.token : "none");
        // The empty list is spelled with its full type because both branches of the conditional
        // need a type, and bare braces have none.
        const auto answer = server.send("GET", QStringLiteral("v1/test/echo"), nullptr, c.token ? bearer(c.token) : QList<std::pair<QByteArray, QByteArray>>{});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json().at("statusCode"), c.status);
    }
}

TEST_F(LocalServerTest, ControlRoundTrip)
{
    // A planned failure answers once, then the route works again.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"test/open","status":503,"message":"down"})")));
    // The order matters: the first request uses up the planned 503, and the second shows that the
    // plan is gone. The plan names the path without its version, yet applies to v1.
    EXPECT_EQ(server.send("GET", QStringLiteral("v1/test/open")).status, 503);
    EXPECT_EQ(server.send("GET", QStringLiteral("v1/test/open")).status, 200);

    const json::value body = json::parse(R"({"name":"خانه","n":5})");
    // The body has Persian text and a number, so comparing the logged body with the sent one also
    // shows that UTF-8 and number types survive the trip.
    server.send("PUT", QStringLiteral("v1/test/open/y"), &body);
    const auto log = server.requests();
    // Two GETs and one PUT make three entries: the request answered by the planned failure is
    // logged too, and the call that planned it is not. The PUT is therefore at index 2.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].at("method"), "PUT");
    EXPECT_EQ(log[2].at("path"), "test/open/y");
    EXPECT_EQ(log[2].at("body"), body);

    ASSERT_TRUE(server.reset());
    EXPECT_TRUE(server.requests().empty());
}

// Switches the inherited server to the demo data set. The override may be private because it is
// reached through the base class's virtual method.
class DemoServerTest : public LocalServerTest {
    bool demo() const override { return true; }
};

TEST_F(DemoServerTest, SeedsTheDemoAgencyAndPrintsTheLoginCode)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // The manager, two agents, and a person with an account of his own who is also a
    // vice-manager of the agency (his account and his membership).
    EXPECT_EQ(state.at("accounts").as_array().size(), 5u);
    // Six characters: the code step has six boxes.
    EXPECT_TRUE(server.output().contains(QStringLiteral("LOGIN CODE 123456\n")));
    // scripts/run shows these, so that a first run knows a number to sign in with; one
    // line a number, also for a number with an account and a membership.
    EXPECT_TRUE(server.output().contains(QStringLiteral("LOGIN MOBILE 09120000001 agency manager\n")));
    // The space after the number makes the whole number match, and a count of exactly one catches
    // a second line for the person who has both an account and a membership.
    EXPECT_EQ(server.output().count(QStringLiteral("LOGIN MOBILE 09120000004 ")), 1);
}

namespace {

// The area a file's card shows: the built area of apartments and offices, the floor space
// of shops, the land area of the rest.
std::pair<const char *, const char *> mainAreaOf(std::int64_t propertyType)
{
    // The result is a group and a key to pass to numberAt: 50 gives meter.home, 55 gives
    // info.floor_space, and a type such as 60 falls through to meter.area. Both pointers are to
    // string literals, so they stay valid after the return.
    if (propertyType == 50 || propertyType == 54)
        return {"meter", "home"};
    if (propertyType == 55)
        return {"info", "floor_space"};
    return {"meter", "area"};
}

// Reads record[group][key] without throwing: a missing group, a group that is no object, a missing
// key and a value that is no number all give 0. The callers' "greater than 0" checks then fail
// with a message instead of ending in an exception.
double numberAt(const json::object &record, const char *group, const char *key)
{
    const json::value *inner = record.if_contains(group);
    const json::value *value = inner && inner->is_object() ? inner->as_object().if_contains(key) : nullptr;
    return value && value->is_number() ? value->to_number<double>() : 0;
}

} // namespace

TEST_F(DemoServerTest, TheDemoFilesHaveTheirAreaAndPricesThatAgree)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    const auto &files = state.at("data").at("property").as_array();
    // The checks sit inside a loop, so an empty or tiny data set would pass them unseen without
    // this floor.
    ASSERT_GT(files.size(), 100u);
    std::size_t sales = 0;
    for (const json::value &value : files) {
        const json::object &file = value.as_object();
        SCOPED_TRACE(json::serialize(file.at("code")));
        const std::int64_t trade = file.at("trade_ref").to_number<std::int64_t>();
        const auto [group, key] = mainAreaOf(file.at("type").to_number<std::int64_t>());
        const double area = numberAt(file, group, key);
        EXPECT_GT(area, 0) << "the card's area";
        const double first = numberAt(file, "price", "price_1");
        const double second = numberAt(file, "price", "price_2");
        // Trades come in four blocks of four: offers 1 to 4, requests 5 to 8, then the archived
        // offers and requests up to 16. The remainder 2 picks the same kind from each block: 2, 6,
        // 10 and 14.
        if (trade % 4 == 2) {
            EXPECT_GT(first, 0) << "a deposit";
            EXPECT_GT(second, 0) << "a monthly rent";
        } else {
            ++sales;
            EXPECT_GT(first, 0) << "a price per metre";
            // The comparison is exact, with no tolerance. It suits whole amounts, whose products a
            // double holds exactly up to 2^53: 80 metres at 50000000 must give 4000000000 and
            // nothing near it.
            EXPECT_EQ(first * area, second) << "the total is the price per metre times the area";
        }
    }
    EXPECT_GT(sales, 0u);
}

// The demo's match lists: an offer marks requests with each match status, and the marks name
// requests of the offer's counterpart trade and kind in its districts, so its list shows
// them; a manual code is shared, so the identifier search lists several files.
TEST_F(DemoServerTest, TheDemoOffersMarkEveryMatchStatusAndACodeIsShared)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    const auto &files = state.at("data").at("property").as_array();
    // Filled in a pass of its own, because a tag may name a file that comes later in the array.
    // The pointers refer to records inside `state`, which must stay alive and unchanged while the
    // map is used.
    std::map<std::string, const json::object *> byId;
    std::map<std::string, int> manualCodes;
    for (const json::value &value : files) {
        const json::object &file = value.as_object();
        byId[std::string(file.at("_id").as_string())] = &file;
        // The key must be present, but its value may be something other than a string; such a file
        // has no manual code to count.
        const json::value &manual = file.at("code").at("manual");
        if (manual.is_string())
            ++manualCodes[std::string(manual.as_string())];
    }
    const auto districtsOf = [](const json::object &file) {
        std::vector<std::string> out;
        for (const json::value &d : file.at("district").as_array())
            out.emplace_back(d.as_string());
        return out;
    };
    int offers = 0;
    for (const json::value &value : files) {
        const json::object &offer = value.as_object();
        // Only files that carry marks are looked at; the minimum on `offers` after the loop keeps
        // the test from passing when none do.
        const json::value *tags = offer.if_contains("tag_file");
        if (!tags)
            continue;
        ++offers;
        SCOPED_TRACE(json::serialize(offer.at("code")));
        const std::int64_t trade = offer.at("trade_ref").to_number<std::int64_t>();
        // The bound gives `trade + 4` its meaning: an offer of trade 2 may mark only requests of
        // trade 6.
        ASSERT_TRUE(trade >= 1 && trade <= 4) << "an offer";
        const std::vector<std::string> districts = districtsOf(offer);
        std::map<std::int64_t, int> statuses;
        for (const json::value &tag : tags->as_array()) {
            const auto found = byId.find(std::string(tag.at("file_ref").as_string()));
            // Has to stop the test, since the next line dereferences the iterator.
            ASSERT_NE(found, byId.end()) << "the tagged request exists";
            const json::object &request = *found->second;
            EXPECT_EQ(request.at("trade_ref").to_number<std::int64_t>(), trade + 4);
            EXPECT_EQ(request.at("type"), offer.at("type"));
            const std::vector<std::string> own = districtsOf(request);
            // A request names exactly one district while an offer may name several, so the match
            // is a search for own[0] in the offer's list. The size is asserted first because
            // own[0] needs an element.
            ASSERT_EQ(own.size(), 1u);
            EXPECT_NE(std::find(districts.begin(), districts.end(), own[0]), districts.end());
            ++statuses[tag.at("status").to_number<std::int64_t>()];
        }
        // Each offer needs all three statuses for itself. A status that was never counted reads as
        // 0 through operator[], so it is reported by number.
        for (const std::int64_t status : {1, 2, 3})
            EXPECT_GT(statuses[status], 0) << "status " << status;
    }
    EXPECT_GE(offers, 2) << "a rent and a sale offer";
    EXPECT_GE(manualCodes["A-100"], 2);
}

TEST_F(DemoServerTest, EveryOwnerOfFilesHasArchivedOffersAndRequests)
{
    // The archive trades of "my files" and the quick search have something to find for the
    // account holder (files without agent) and for each agent.
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // A new owner starts at (0, 0), so the later checks can read an owner that has no archived
    // files.
    std::map<std::string, std::pair<int, int>> archived; // owner -> (offers, requests)
    std::set<std::string> owners;
    for (const json::value &value : state.at("data").at("property").as_array()) {
        const json::object &file = value.as_object();
        const json::value *agent = file.if_contains("agent_ref");
        // An absent, null or non-string agent_ref puts the file under the "account holder" name,
        // so files without an agent are checked as one more owner.
        const std::string owner = agent && agent->is_string() ? std::string(agent->as_string()) : "account holder";
        // Recorded before live files are skipped. An owner who has live files but no archived ones
        // is thus still in the set and fails the checks below.
        owners.insert(owner);
        const std::int64_t trade = file.at("trade_ref").to_number<std::int64_t>();
        ASSERT_TRUE(trade >= 1 && trade <= 16) << trade;
        if (trade <= 8)
            continue;
        EXPECT_EQ(file.at("status").at("ad"), 0) << "an archived file is not published";
        // The conditional yields a reference to one of the two counters, and the increment applies
        // to that one: trade 10 adds to the offers, trade 14 to the requests.
        ++(trade <= 12 ? archived[owner].first : archived[owner].second);
    }
    // Three owners are the account holder and two agents. Another number would mean that an agent
    // lost all files or that an unexpected one appeared.
    ASSERT_EQ(owners.size(), 3u);
    for (const std::string &owner : owners) {
        SCOPED_TRACE(owner);
        EXPECT_GT(archived[owner].first, 0) << "archived offers";
        EXPECT_GT(archived[owner].second, 0) << "archived requests";
    }
}

TEST_F(DemoServerTest, PartnershipOffersHaveTheAmountsTheirCardsShow)
{
    // A partnership offer's card reads the cash paid and the deal's sum, not the prices.
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    int offers = 0;
    for (const json::value &value : state.at("data").at("property").as_array()) {
        const json::object &file = value.as_object();
        const std::int64_t trade = file.at("trade_ref").to_number<std::int64_t>();
        // 11 is the archived form of 3, eight places on. The matching requests, 7 and 15, are
        // passed over.
        if (trade != 3 && trade != 11)
            continue;
        SCOPED_TRACE(json::serialize(file.at("code")));
        ++offers;
        EXPECT_GT(numberAt(file, "info", "grant_amount"), 0);
        EXPECT_GT(numberAt(file, "info", "amount_of_interest"), 0);
    }
    EXPECT_GT(offers, 0);
}

#ifdef DV_DEMO_STRUCTURE
// Needs no server, because it compares the structure file with mainAreaOf, the same table that the
// demo files are checked against.
TEST(DemoStructure, EachFormAsksForTheAreaTheCardShows)
{
    QFile file(QStringLiteral(DV_DEMO_STRUCTURE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json::value structure = json::parse(file.readAll().toStdString());
    std::map<std::int64_t, int> checked;
    for (const json::value &value : structure.as_array()) {
        const json::object &card = value.as_object();
        const std::int64_t property = card.at("property_type").to_number<std::int64_t>();
        if (property < 50)
            continue;
        for (const json::value &input : card.at("inputs").as_array()) {
            const json::object &in = input.as_object();
            const std::string name = std::string(in.at("parent_key").as_string()) + "." + std::string(in.at("key").as_string());
            // Every number of the file is typed on the number keyboard.
            if (name.rfind("meter.", 0) == 0 || name.rfind("price.", 0) == 0) {
                EXPECT_EQ(in.at("input_type"), 2) << name;
            }
            // Inputs are found by their Persian title, which means area in metres. For property
            // type 55 such an input must be info.floor_space, or the form would fill a field that
            // the card does not read.
            if (in.at("title") == "متراژ") {
                const auto [group, key] = mainAreaOf(property);
                EXPECT_EQ(name, std::string(group) + "." + key) << "property type " << property;
                ++checked[property];
            }
        }
    }
    // Covers all nineteen types from 50 to 68. A type whose cards have no area input was never
    // counted, reads as 0 and is reported.
    for (std::int64_t property = 50; property <= 68; ++property)
        EXPECT_GT(checked[property], 0) << "property type " << property;
}

TEST(DemoStructure, EveryCardAfterTheFirstIsNamed)
{
    // The binder form's filter picker lists a pair's later cards by their titles.
    QFile file(QStringLiteral(DV_DEMO_STRUCTURE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json::value structure = json::parse(file.readAll().toStdString());
    std::map<std::pair<std::int64_t, std::int64_t>, int> seen;
    for (const json::value &value : structure.as_array()) {
        const std::int64_t trade = value.at("trade_type").to_number<std::int64_t>();
        const std::int64_t property = value.at("property_type").to_number<std::int64_t>();
        if (property < 50)
            continue;
        // The postfix increment compares the count from before this card: the first card of a pair
        // reads 0 and may be unnamed, the second reads 1 and needs a title.
        if (seen[{trade, property}]++ > 0) {
            EXPECT_FALSE(value.at("title").as_string().empty()) << "trade " << trade << ", property " << property;
        }
    }
    // Eight trades times the nineteen property types from 50 to 68 make 152 pairs, so every
    // combination has at least one card.
    EXPECT_EQ(seen.size(), 8u * 19u);
}

TEST(DemoStructure, EveryTradeOptionHasATitleOfItsOwn)
{
    // The lists of trades (the list page's chooser, the binder form) show the options'
    // titles one under the other: an offer and a request must not read alike.
    QFile file(QStringLiteral(DV_DEMO_STRUCTURE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json::value structure = json::parse(file.readAll().toStdString());
    std::map<std::string, std::vector<std::int64_t>> keysOfTitle;
    for (const json::value &value : structure.as_array()) {
        for (const json::value &toggle : value.at("toggles").as_array()) {
            // Keys are collected in a vector, not a set, so a trade option that is listed twice
            // under one title also fails the size check below.
            if (toggle.at("parent_key") == "trade")
                keysOfTitle[std::string(toggle.at("title").as_string())].push_back(toggle.at("key").to_number<std::int64_t>());
        }
    }
    // Two options with the same title would leave seven entries here, one of them with two keys.
    EXPECT_EQ(keysOfTitle.size(), 8u);
    for (const auto &[title, keys] : keysOfTitle)
        EXPECT_EQ(keys.size(), 1u) << title;
}

// The filter's and the form's chips are the structure's options: a demo file ticks them by
// the structure's own groups and keys, and every feature chip finds files.
TEST_F(DemoServerTest, TheDemoFilesTickTheStructuresOwnOptions)
{
    QFile file(QStringLiteral(DV_DEMO_STRUCTURE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json::value structure = json::parse(file.readAll().toStdString());
    std::map<std::string, std::set<std::int64_t>> options; // group -> keys
    for (const json::value &card : structure.as_array()) {
        for (const json::value &toggle : card.at("toggles").as_array()) {
            const std::string group(toggle.at("parent_key").as_string());
            // These two groups are left out because a file holds its trade and type as single
            // numbers, not as lists of ticked options.
            if (group != "trade" && group != "property")
                options[group].insert(toggle.at("key").to_number<std::int64_t>());
        }
    }
    // Pins the exact set, so the loop over the feature keys at the end cannot shrink unnoticed
    // when the structure changes.
    ASSERT_EQ(options["feature"], (std::set<std::int64_t>{701, 702, 703, 704, 705, 706}));

    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    std::map<std::string, std::map<std::int64_t, int>> ticked;
    for (const json::value &value : state.at("data").at("property").as_array()) {
        const json::object &record = value.as_object();
        SCOPED_TRACE(json::serialize(record.at("code")));
        for (const auto &entry : record) {
            // A list of whole numbers is a group of options (the districts and hashtags are ids).
            if (!entry.value().is_array() || entry.value().as_array().empty() || !entry.value().as_array()[0].is_int64())
                continue;
            const std::string group(entry.key());
            // Checked before options[group] is read, because operator[] would add an empty group
            // and hide the real cause behind a failure for every key.
            ASSERT_TRUE(options.count(group)) << "a group the structure has no options of: " << group;
            for (const json::value &key : entry.value().as_array()) {
                EXPECT_TRUE(options[group].count(key.to_number<std::int64_t>())) << group << "." << json::serialize(key);
                ++ticked[group][key.to_number<std::int64_t>()];
            }
        }
    }
    for (const std::int64_t key : options["feature"])
        EXPECT_GT(ticked["feature"][key], 0) << "the chip feature." << key << " finds files";
    // Documents and usages need only some ticked option, unlike the features, where each key must
    // be found.
    EXPECT_GT(ticked["document"].size(), 0u);
    EXPECT_GT(ticked["usage"].size(), 0u);
}
#endif

// Has no server member of its own, because its tests run several servers in turn on one data file.
class KeptDemoServerTest : public ::testing::Test {
protected:
    // Each test gets a new folder that is removed with the fixture, so the first start in a test
    // finds no kept file.
    QTemporaryDir folder;
    QString keptFile() const { return folder.filePath(QStringLiteral("demo-data.json")); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    void start(LocalServer &server, bool fresh = false)
    {
        QStringList arguments{QStringLiteral("--keep"), keptFile()};
        if (fresh)
            arguments << QStringLiteral("--fresh");
        QString error;
        ASSERT_TRUE(server.start(arguments, true, &error)) << error.toStdString();
    }
    // Applies a demo change by its number and returns the answer's body; the HTTP status is
    // dropped, so callers look at "ok".
    json::value demoChange(LocalServer &server, int number)
    {
        const json::value body = {{"demo", number}};
        return server.send("POST", QStringLiteral("__control/change"), &body).json();
    }
    bool binderNamed(LocalServer &server, const char *name)
    {
        const auto state = server.send("GET", QStringLiteral("__control/state")).json();
        for (const json::value &binder : state.at("data").at("dravonel").as_array()) {
            if (binder.at("name") == name)
                return true;
        }
        return false;
    }
};

TEST_F(KeptDemoServerTest, TheDataSetOutlivesARunAndFreshStartsFromTheSeed)
{
    // The first of the README's six changes renames a binder.
    const char *renamed = "فروش ونک و پونک";
    {
        // The block ends this server's life before the next one opens the same file.
        LocalServer server;
        start(server);
        // The new name must be absent at first, or finding it after the restart would prove
        // nothing.
        EXPECT_FALSE(binderNamed(server, renamed));
        // Seeds a token for the demo's own manager id, so that the second run can show that a
        // sign-in outlives the restart.
        const json::value body = {{"_id", "acc-manager-1"}, {"mobile", "09120000001"}, {"access_token", "kept-token"}};
        const json::value seed = {{"accounts", json::array{body}}};
        ASSERT_EQ(server.send("POST", QStringLiteral("__control/seed"), &seed).status, 200);
        EXPECT_EQ(demoChange(server, 1).at("ok"), true);
        server.stop();
    }
    // Checked once the server has stopped; the next two runs depend on this file.
    ASSERT_TRUE(QFile::exists(keptFile()));
    {
        LocalServer server;
        start(server);
        EXPECT_TRUE(binderNamed(server, renamed)) << "the change is still there";
        const auto answer = server.send("POST", QStringLiteral("v1/account/mine"), nullptr, bearer("kept-token"));
        // Only a 401 would mean that the token was forgotten, so any other status is accepted.
        EXPECT_NE(answer.status, 401) << "the token the app holds still signs in";
        EXPECT_TRUE(server.output().contains(QStringLiteral("LOGIN CODE 123456\n")));
        server.stop();
    }
    {
        LocalServer server;
        // Uses the same kept file, which still holds the renamed binder, so only the --fresh
        // argument can bring the old name back.
        start(server, true);
        EXPECT_FALSE(binderNamed(server, renamed)) << "--fresh starts from the seed";
        server.stop();
    }
}

TEST_F(DemoServerTest, DemoChangesCountFromOne)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // The number of changes comes from the server's state, so a seventh change is covered without
    // touching the test.
    const int count = int(state.at("data").at("demo_changes").as_array().size());
    ASSERT_GE(count, 6);
    // Both ends of the range and a negative number: with six changes these are 0, 7 and -1. The
    // error must repeat the number as it was sent.
    for (int number : {0, count + 1, -1}) {
        SCOPED_TRACE(number);
        const json::value body = {{"demo", number}};
        const auto answer = server.send("POST", QStringLiteral("__control/change"), &body);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(std::string(answer.json().at("error").as_string()), "no demo change " + std::to_string(number));
    }
    // The changes run in order on one data set, so each must also work on what the earlier ones
    // left behind.
    for (int number = 1; number <= count; ++number) {
        SCOPED_TRACE(number);
        const json::value body = {{"demo", number}};
        EXPECT_EQ(server.send("POST", QStringLiteral("__control/change"), &body).status, 200);
    }
}

namespace {

// The name an account row of the state shows: its own, or its first and family name.
std::string accountName(const json::object &account)
{
    // The joined name_family wins when present; otherwise both "name" and "family" must exist,
    // since at() throws on a missing key.
    if (const json::value *name = account.if_contains("name_family"))
        return std::string(name->as_string());
    return std::string(account.at("name").as_string()) + " " + std::string(account.at("family").as_string());
}

bool isMediaKey(const std::string &text)
{
    return !text.empty() && text.find("://") == std::string::npos && text[0] != '/';
}

} // namespace

// An agent reads alike on the login, in the agency's member list and on the files.
TEST_F(DemoServerTest, EveryDemoAccountHasOneName)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    std::map<std::string, std::string> byMobile;
    for (const json::value &account : state.at("accounts").as_array()) {
        const json::value *number = account.as_object().if_contains("mobile");
        if (!number)
            continue;
        const std::string mobile(number->as_string());
        const std::string name = accountName(account.as_object());
        // emplace keeps the first name stored for a number and returns that entry, so a second
        // account with the same number is compared with the first. A new number compares with
        // itself.
        const auto [at, added] = byMobile.emplace(mobile, name);
        EXPECT_EQ(at->second, name) << mobile;
    }
    int members = 0;
    for (const json::value &member : state.at("data").at("agent").as_array()) {
        const json::object &agent = member.at("agent_ref").as_object();
        const std::string mobile(agent.at("mobile").as_string());
        // Guards the operator[] below, which would otherwise add an empty name for an unknown
        // number.
        ASSERT_TRUE(byMobile.count(mobile)) << mobile;
        EXPECT_EQ(std::string(agent.at("name_family").as_string()), byMobile[mobile]) << mobile;
        ++members;
    }
    EXPECT_GE(members, 2);
    EXPECT_EQ(byMobile["09120000002"], "سارا کریمی");
}

// The activity report counts the files registered in its range up to now: its quick ranges,
// from the last seven days on, have files of the agency and of each agent, live and archived.
TEST_F(DemoServerTest, TheDemoFilesAreDatedFromTheDayTheDataSetIsMade)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // Taken after the state has arrived, so a file dated at the moment the data set was made
    // cannot appear to lie in the future.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t day = 86400000;
    std::int64_t newest = 0;
    std::map<std::string, std::pair<int, int>> lastWeek; // owner -> (registered, archived)
    for (const json::value &value : state.at("data").at("property").as_array()) {
        const json::object &file = value.as_object();
        const std::int64_t registered = file.at("dates").at("register").to_number<std::int64_t>();
        EXPECT_LE(registered, now) << "no file is registered later than now";
        newest = std::max(newest, registered);
        if (registered < now - 7 * day)
            continue;
        const json::value *agent = file.if_contains("agent_ref");
        const std::int64_t trade = file.at("trade_ref").to_number<std::int64_t>();
        // Each recent file counts for the agency and, if it has an agent, for that agent as well.
        // Trade 10 of acc-agent-1 adds one to the archived counter of both; a file without an
        // agent gives an empty owner, which is skipped.
        for (const std::string &owner : {std::string("agency"), agent && agent->is_string() ? std::string(agent->as_string()) : std::string()}) {
            if (!owner.empty())
                ++(trade <= 8 ? lastWeek[owner].first : lastWeek[owner].second);
        }
    }
    EXPECT_GT(newest, now - day) << "the newest file is of the last day";
    for (const char *owner : {"agency", "acc-agent-1", "acc-agent-2"}) {
        SCOPED_TRACE(owner);
        EXPECT_GT(lastWeek[owner].first, 0) << "registered files of the last seven days";
        EXPECT_GT(lastWeek[owner].second, 0) << "archived files of the last seven days";
    }
}

TEST_F(DemoServerTest, ThePublicDistrictsAreNamedInPersian)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    for (const json::value &district : state.at("data").at("public_district").as_array()) {
        const QString title = QString::fromStdString(std::string(district.at("title").as_string()));
        SCOPED_TRACE(title.toStdString());
        // Rejects only ASCII letters. isLetter() alone is also true for Persian letters, hence the
        // bound; digits, spaces and punctuation pass.
        EXPECT_FALSE(std::any_of(title.begin(), title.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }));
    }
}

// A real agency server names its media by keys that the app reads under its media host; a
// whole address would hold the port of the run that wrote it.
TEST_F(DemoServerTest, TheDemoNamesItsMediaByKeysThatTheMediaRouteServes)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // One set gathers the keys of files, activities, messages and profile pictures, so a picture
    // used in many places is requested only once.
    std::set<std::string> keys;
    int files = 0;
    for (const json::value &value : state.at("data").at("property").as_array()) {
        const json::object &file = value.as_object();
        const json::value *links = file.if_contains("media_links");
        if (!links)
            continue;
        ++files;
        for (const json::value &link : links->as_array())
            keys.insert(std::string(link.as_string()));
        ASSERT_TRUE(file.if_contains("cover"));
        // The cover must be the first of the file's own links, not merely some valid key.
        EXPECT_EQ(file.at("cover"), links->as_array()[0]);
    }
    EXPECT_GE(files, 20);
    for (const char *collection : {"property_activity", "conversation_message"}) {
        for (const json::value &record : state.at("data").at(collection).as_array()) {
            for (const json::value &link : record.at("media_links").as_array())
                keys.insert(std::string(link.as_string()));
        }
    }
    for (const json::value &account : state.at("accounts").as_array()) {
        // A profile picture may be absent or null, and such an account adds no key.
        if (const json::value *picture = account.as_object().if_contains("profile_image"); picture && picture->is_string())
            keys.insert(std::string(picture->as_string()));
    }
    // Ensures that a video, a voice note and a profile picture were really gathered before the
    // loop tests what was found.
    EXPECT_TRUE(keys.count("demo/walk.mp4") && keys.count("demo/notes/voice-1.wav") && keys.count("demo/manager.webp"));
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(isMediaKey(key));
        const auto served = server.send("GET", QStringLiteral("media/") + QString::fromStdString(key));
        EXPECT_EQ(served.status, 200);
        // The demo's own file, not the generated bytes (3 MiB) of a name the route does not know.
        EXPECT_LT(served.body.size(), 1024 * 1024);
    }
}

// A data set kept by an earlier run holds whole addresses of that run's port (the demo wrote
// them so before its media became keys): the next run reads them as the keys they stand for.
TEST_F(KeptDemoServerTest, AKeptDataSetsMediaAddressesBecomeKeys)
{
    {
        // This run exists only to write the seed to the kept file, which is then edited by hand to
        // look like older data.
        LocalServer server;
        start(server);
        server.stop();
    }
    QFile file(keptFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    json::value kept = json::parse(file.readAll().toStdString());
    // Closed here so that the same QFile can be opened again for writing below.
    file.close();
    json::object &first = kept.at("state").at("data").at("property").as_array()[0].as_object();
    // The first two addresses differ in host name and port, and both must shrink to the part after
    // "/media/". The third points elsewhere and must come through unchanged.
    first["media_links"] = json::array{"http://127.0.0.1:1/media/demo/house-1.png", "http://localhost:2/media/demo/walk.mp4",
                                       "https://elsewhere.example/p.png"};
    first["cover"] = "http://127.0.0.1:1/media/demo/house-1.png";
    for (json::value &account : kept.at("state").at("accounts").as_array()) {
        // Covers the form without a host: "/media/demo/manager.webp" must become
        // "demo/manager.webp".
        if (account.at("_id") == "acc-manager-1")
            account.as_object()["profile_image"] = "/media/demo/manager.webp";
    }
    // Truncation matters because the new text may be shorter than the old one, and leftover bytes
    // would break the JSON.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(json::serialize(kept)));
    file.close();

    LocalServer server;
    start(server);
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // Index 0 is the record edited above, which relies on the server keeping the order of the
    // files.
    const json::object &file0 = state.at("data").at("property").as_array()[0].as_object();
    EXPECT_EQ(file0.at("media_links"), (json::array{"demo/house-1.png", "demo/walk.mp4", "https://elsewhere.example/p.png"}));
    EXPECT_EQ(file0.at("cover"), "demo/house-1.png");
    for (const json::value &account : state.at("accounts").as_array()) {
        if (account.at("_id") == "acc-manager-1") {
            EXPECT_EQ(account.at("profile_image"), "demo/manager.webp");
        }
    }
    // The rewritten key must also lead to a file that this run serves, not just look right.
    EXPECT_EQ(server.send("GET", QStringLiteral("media/demo/house-1.png")).status, 200);
}
