/*
 * Checks the nearby colleagues list from its records up to the whole page. The first tests need no
 * window: they read and write records, word a distance and build a channel's address. The page
 * tests run a real page against a local server, with hooks that collect toasts and opened
 * addresses and a navigator that keeps the result callback. They place the users and sign one in
 * before open(), because the page takes its centre from the current user. Replies can be held back
 * at the server, so a test can act while a request is still running.
 */
#include "KitTestEnvironment.h"
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "TestHelpers.h"

#include "agency/colleagues/NearbyColleaguesApi.h"
#include "agency/colleagues/NearbyColleaguesPage.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/map/MapPageArgs.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "store/entities/Location.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <boost/json.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// ---- records and addresses

TEST(NearbyColleagueRecords, ReadAndWrittenBackUnderTheSameKeysInOrder)
{
    // The keys come in mixed order on purpose; toJson() must put them in its own fixed order. The
    // distance 12.4 is written as 1.24E1, the way Boost.JSON prints a double.
    const json::object full = parseObject(
        R"({"distance":12.4,"channel":{"link":"c-1","_id":"ch-1","description":null,"user_ref":"u-1","title":"کانال","image":null},"_id":"u-1","address":"ونک","name_family":"رضا کریمی","business_name":"املاک مهر","profile_image":""})");
    const NearbyColleague colleague = NearbyColleague::fromJson(full);
    ASSERT_TRUE(colleague.channel);
    EXPECT_EQ(colleague.channel->link, u"c-1"_s);
    EXPECT_EQ(json::serialize(colleague.toJson()),
              R"({"_id":"u-1","name_family":"رضا کریمی","business_name":"املاک مهر","profile_image":"","address":"ونک","distance":1.24E1,"channel":{"_id":"ch-1","user_ref":"u-1","title":"کانال","image":null,"link":"c-1","description":null}})");
    // Only _id is required; a null channel is none.
    const NearbyColleague bare = NearbyColleague::fromJson(parseObject(R"({"_id":"u-2","channel":null})"));
    EXPECT_FALSE(bare.channel);
    EXPECT_FALSE(bare.distance);
    // What is absent is written as null and not left out, so every record has the same keys.
    EXPECT_EQ(json::serialize(bare.toJson()),
              R"({"_id":"u-2","name_family":null,"business_name":null,"profile_image":null,"address":null,"distance":null,"channel":null})");

    // An absent count means that the whole reply is refused, which is not the same as a list of 0.
    struct Case {
        const char *name;
        const char *envelope;
        std::optional<std::size_t> count;
    };
    // One bad record spoils the whole list; it is not skipped. A distance may be a whole number,
    // such as the 3 in the first case, but not a text.
    const Case cases[] = {
        {"a list", R"({"data":[{"_id":"a"},{"_id":"b","distance":3}]})", 2},
        {"an empty list", R"({"data":[]})", 0},
        {"no data", R"({"message":"ok"})", std::nullopt},
        {"null data", R"({"data":null})", std::nullopt},
        {"an object", R"({"data":{"_id":"a"}})", std::nullopt},
        {"no _id", R"({"data":[{"name_family":"x"}]})", std::nullopt},
        {"a distance that is text", R"({"data":[{"_id":"a","distance":"12"}]})", std::nullopt},
        {"a channel without its owner", R"({"data":[{"_id":"a","channel":{"_id":"c"}}]})", std::nullopt},
        {"a channel that is text", R"({"data":[{"_id":"a","channel":"c"}]})", std::nullopt},
        {"a record that is no object", R"({"data":["a"]})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = NearbyColleaguesApi::readReply(parseObject(c.envelope));
        // Asserted before the size is read, since a refused reply has no list to look into.
        ASSERT_EQ(list.has_value(), c.count.has_value());
        if (list) {
            EXPECT_EQ(list->size(), *c.count);
        }
    }
}

TEST(NearbyColleagueRecords, TheDistanceInWholeMetres)
{
    struct Case {
        std::optional<double> metres;
        const char *text;
    };
    // Halves round up, so 12.5 gives 13 while 12.4 gives 12. A distance of 0 still gives a text;
    // only an absent one gives none.
    const Case cases[] = {
        {12.4, " (12 متر)"}, {12.5, " (13 متر)"}, {0, " (0 متر)"}, {1834.96, " (1835 متر)"}, {std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(distanceText(c.metres), QString::fromUtf8(c.text)) << c.text;
}

TEST(ChannelAddress, ALinkOpensOnlyUnderThePublicSite)
{
    const QString base = u"http://127.0.0.1:3000/site/"_s;
    struct Case {
        const char *name;
        std::optional<QString> link;
        std::optional<QString> address;
    };
    // A link counts only as a relative path that stays below the base; anything else gives no
    // address at all and is not repaired. The percent signs matter because %2e%2e decodes to two
    // dots and a%2F%2Fb to a//b, so the plain text of the link is not enough to judge it by. The
    // Persian word has five letters of two UTF-8 bytes each, hence ten escapes.
    const Case cases[] = {
        {"a channel path", u"colleague-3"_s, u"http://127.0.0.1:3000/site/colleague-3"_s},
        {"a deeper path with a query", u"agent/files?page=2"_s, u"http://127.0.0.1:3000/site/agent/files?page=2"_s},
        {"Persian text is encoded", u"کانال"_s, u"http://127.0.0.1:3000/site/%DA%A9%D8%A7%D9%86%D8%A7%D9%84"_s},
        {"no link", std::nullopt, std::nullopt},
        {"an empty link", u""_s, std::nullopt},
        {"another host after two slashes", u"//evil.example/x"_s, std::nullopt},
        {"a whole other address", u"https://evil.example/"_s, std::nullopt},
        {"credentials", u"x@evil.example"_s, std::nullopt},
        {"a way up", u"../admin"_s, std::nullopt},
        {"a way up in percent signs", u"%2e%2e/admin"_s, std::nullopt},
        {"two slashes in percent signs", u"a%2F%2Fb"_s, std::nullopt},
        {"a backslash", u"a\\b"_s, std::nullopt},
        {"from the root", u"/colleague-3"_s, std::nullopt},
        {"a blank", u"colleague 3"_s, std::nullopt},
        {"a line break", u"colleague\n3"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channelAddress(base, c.link), c.address);
    }
    // The base without its last slash is the same site.
    EXPECT_EQ(channelAddress(u"https://dravonel.example/site"_s, u"c-1"_s), u"https://dravonel.example/site/c-1"_s);
    // No site to open under.
    EXPECT_EQ(channelAddress(u"not an address"_s, u"c-1"_s), std::nullopt);
}

// ---- the page against the local server

class JoinedChannel : public RealtimeChannel {
public:
    // Reports the channel as joined without any socket behind it.
    bool isJoined() const override { return true; }
};

// A page stack that keeps what the page left in the result slot as it pushed.
class PickNavigator : public QWidget, public PageNavigator {
public:
    // Notes the address and the result callback offered at that moment, then finishes at once with
    // an empty result. A test can call the kept callback later, as if a point had been picked on
    // the map.
    QCoro::Task<QVariant> push(QString location) override
    {
        pushed.push_back(location);
        offered = pendingRouteResult();
        co_return QVariant();
    }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override { co_return true; }
    void goBack(const QVariant &) override {}

    // One entry for each push, oldest first.
    std::vector<QString> pushed;
    std::optional<PendingRouteResult> offered;
};

class NearbyColleaguesPageTest : public RepositoryTest {
protected:
    static constexpr double kLat = 35.7575;
    static constexpr double kLng = 51.4098;
    static constexpr const char *kPath = "colleague";

    // The order matters: the server has to run before the session can take its address, and the
    // users must exist before they are given a token. The window is shown and set as root
    // navigator last, ready for open() to put a page into it.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        // Makes the token known to the server; the loop below gives the same token to the local
        // users.
        ASSERT_TRUE(server.seed(json::parse(R"({"tokens":{"tok-near":"u-aftab"}})")));
        makeAgency();
        // The signed-in user's own stored pair goes with every call.
        for (User *user : {&owner, &agent, &secretary}) {
            user->accessToken = QString::fromLatin1("tok-near");
            user->refreshToken = QString::fromLatin1("rt-near");
            repo<UserRepository>()->save(*user);
        }
        api = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                           server.baseUrl());
        window.setLayoutDirection(Qt::RightToLeft);
        // Wider than the page's column, and of a height that holds three cards but not twenty. The
        // paging tests depend on both.
        window.resize(900, 700);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // With a single window and this root navigator, the page's pushes land in PickNavigator.
        // TearDown puts both settings back.
        AppGlobals::setMultiWindowMode(false);
        AppGlobals::setRootNavigator(&window);
    }
    void TearDown() override
    {
        // The page goes first, because it was built on the session that is reset further down.
        delete page;
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setMultiWindowMode(true);
        useAppearance(false);
        api.reset();
        server.stop();
        RepositoryTest::TearDown();
    }

    // Either coordinate may be absent, so a user can have a latitude without a longitude.
    static void placeAt(User &user, std::optional<double> lat, std::optional<double> lng)
    {
        Location location;
        location.lat = lat;
        location.lng = lng;
        user.location.setTarget(location);
    }
    // Builds the page for the current user and adds it to the window's layout. Whoever opens a
    // second page deletes the first one beforehand.
    NearbyColleaguesPage *open()
    {
        // Reads the user again, so that a location stored by the test is the one the page sees.
        hub().reloadCurrentUser();
        NearbyColleaguesServices services{hub(), *api, {}, [this](const QString &text) { toasts.append(text); }};
        // The hooks stand in for the browser and the public site: addresses are only collected,
        // and the site's base is the local server.
        NearbyColleaguesPage::Hooks hooks;
        hooks.openAddress = [this](const QString &address) { opened.append(address); };
        hooks.siteBase = [this]() -> QString { return server.baseUrl() + u"site/"_s; };
        page = new NearbyColleaguesPage(std::move(services), std::move(hooks));
        window.layout()->addWidget(page);
        return page;
    }
    // The log holds other calls too, such as the release and ping requests, so only those for the
    // colleague path are taken, oldest first.
    std::vector<json::object> colleagueRequests() const
    {
        std::vector<json::object> out;
        for (const auto &request : server.requests()) {
            if (request.at("path").as_string() == kPath)
                out.push_back(request.as_object());
        }
        return out;
    }
    // Returns as soon as there are enough requests, and more than that also pass. Tests that rule
    // out an extra request compare the exact size afterwards.
    bool requestsReach(std::size_t count) const
    {
        return QTest::qWaitFor([&] { return colleagueRequests().size() >= count; }, kPatience);
    }
    // Waits for exactly this many cards, so a list that grows past the count fails.
    bool showsCards(int count) const
    {
        return QTest::qWaitFor([&] { return page->cards().size() == count; }, kPatience);
    }
    static std::string queryOf(const json::object &request, const char *key)
    {
        return std::string(request.at("query").at(key).as_string());
    }
    QScrollBar *bar() const { return page->list()->verticalScrollBar(); }
    // Scrolls to the end of the list as laid out with its cards.
    void scrollToEnd()
    {
        // Until the list has been laid out with its last cards, the end is where the view already is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->maximum() > bar()->value(); }, kPatience));
        bar()->setValue(bar()->maximum());
    }
    // Puts a list of its own on the server. Colleague i lies i thousandths of a degree north of
    // the centre, about 111 metres a step, so col-1 is the nearest. The change callback gets each
    // record with its number, counted from 1, before it is sent.
    void seedColleagues(int count, const std::function<void(json::object &, int)> &change = {})
    {
        json::array list;
        for (int i = 1; i <= count; ++i) {
            json::object c{{"_id", "col-" + std::to_string(i)},
                           {"name_family", "همکار " + std::to_string(i)},
                           {"business_name", "املاک " + std::to_string(i)},
                           {"profile_image", ""},
                           {"address", "تهران"},
                           {"map", {{"lat", kLat + i * 0.001}, {"lng", kLng}}},
                           {"channel", nullptr}};
            if (change)
                change(c, i);
            list.push_back(std::move(c));
        }
        ASSERT_TRUE(server.seed(json::object{{"data", {{"colleague", std::move(list)}}}}));
    }

    TestClock clock;
    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> api;
    PickNavigator window;
    NearbyColleaguesPage *page = nullptr;
    QStringList toasts;
    QStringList opened;
};

TEST_F(NearbyColleaguesPageTest, TheOwnersLocationComesFirstEachCoordinateFallingBackToTheUsers)
{
    struct Case {
        const char *name;
        bool owner;
        std::optional<double> ownerLat, ownerLng, userLat, userLng;
        const char *lat;
        const char *lng;
    };
    // Each coordinate is chosen by itself. In the fourth case the owner has only the latitude
    // 35.75, so the longitude 51.3 comes from the agent. In the last nobody has a longitude and 0
    // is sent; a single known coordinate is enough for a request.
    const Case cases[] = {
        {"the owner signed in", true, 35.7575, 51.4098, {}, {}, "35.7575", "51.4098"},
        {"an agent under an owner with a location", false, 35.7575, 51.4098, 35.7, 51.3, "35.7575", "51.4098"},
        {"only the agent's own location", false, {}, {}, 35.7, 51.3, "35.7", "51.3"},
        {"the owner's latitude, the agent's longitude", false, 35.75, {}, 35.7, 51.3, "35.75", "51.3"},
        {"neither has a longitude", false, 35.75, {}, 35.7, {}, "35.75", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delete page;
        // Cleared at once, because the next ASSERT may leave the test before open() sets it again,
        // and TearDown deletes whatever it points to.
        page = nullptr;
        // Without this, front() below would still be the request of an earlier case.
        ASSERT_TRUE(server.clearRequests());
        // With neither coordinate the location is removed altogether and not stored as an empty
        // one.
        if (c.ownerLat || c.ownerLng)
            placeAt(owner, c.ownerLat, c.ownerLng);
        else
            owner.location.clear();
        if (c.userLat || c.userLng)
            placeAt(agent, c.userLat, c.userLng);
        else
            agent.location.clear();
        repo<UserRepository>()->save(owner);
        repo<UserRepository>()->save(agent);
        signIn(c.owner ? owner : agent);
        open();
        ASSERT_TRUE(requestsReach(1));
        const json::object request = colleagueRequests().front();
        EXPECT_EQ(queryOf(request, "lat"), c.lat);
        EXPECT_EQ(queryOf(request, "lng"), c.lng);
        EXPECT_EQ(queryOf(request, "page"), "1");
        // Just lat, lng and page, and nothing else.
        EXPECT_EQ(request.at("query").as_object().size(), 3u);
        ASSERT_TRUE(showsCards(20));
        EXPECT_EQ(page->bloc()->state().status, ColleagueStatus::normal);
        EXPECT_TRUE(toasts.isEmpty());
    }
}

TEST_F(NearbyColleaguesPageTest, WithoutAWorkLocationATextForTheOwnerOrTheMemberAndNoRequest)
{
    owner.location.clear();
    agent.location.clear();
    struct Case {
        User *user;
        QStringView text;
    };
    // The secretary gets the same text as the agent: only the owner is worded differently.
    const Case cases[] = {
        {&owner, NearbyColleaguesBloc::kOwnerNoLocationText},
        {&agent, NearbyColleaguesBloc::kMemberNoLocationText},
        {&secretary, NearbyColleaguesBloc::kMemberNoLocationText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user->serverId.value_or(QString()).toStdString());
        delete page;
        toasts.clear();
        repo<UserRepository>()->save(owner);
        signIn(*c.user);
        open();
        // The toast shows that the page has made up its mind; only then do the checks below mean
        // anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, kPatience));
        EXPECT_EQ(toasts, QStringList{c.text.toString()});
        // The status stays at open and does not reach normal, since no list was ever read.
        EXPECT_EQ(page->bloc()->state().status, ColleagueStatus::open);
        EXPECT_TRUE(page->cards().isEmpty());
    }
    // Ask the server something, so that anything the pages sent has arrived before it.
    server.send("GET", u"/v1/ping"_s);
    EXPECT_TRUE(colleagueRequests().empty());
}

TEST_F(NearbyColleaguesPageTest, PagesComeAsTheListNearsItsEndOneAtATimeUntilOneIsEmpty)
{
    placeAt(owner, kLat, kLng);
    signIn(owner);
    // The next page waits until the test lets it go.
    ASSERT_TRUE(server.hold(json::parse(R"({"path":"colleague","until":{"path":"/release","count":1}})")));
    // The hold above has to be in place by now, as opening the page sends the first request.
    open();
    ASSERT_TRUE(requestsReach(1));
    ASSERT_TRUE(server.send("GET", u"/release"_s).status != 0);
    ASSERT_TRUE(showsCards(20));
    // The cards keep the server's order: nearest first.
    EXPECT_EQ(page->cards().front()->colleague().id, page->bloc()->state().colleagues.front().id);
    // Neighbours are compared in pairs, and equal distances are allowed.
    for (int i = 1; i < 20; ++i)
        EXPECT_LE(*page->cards()[i - 1]->colleague().distance, *page->cards()[i]->colleague().distance);

    // The count is 2 because the first release is already in the log; with 1 this hold would not
    // keep anything back.
    ASSERT_TRUE(server.hold(json::parse(R"({"path":"colleague","until":{"path":"/release","count":2}})")));
    scrollToEnd();
    ASSERT_TRUE(requestsReach(2));
    EXPECT_EQ(queryOf(colleagueRequests()[1], "page"), "2");
    // Scrolling on while it runs asks for nothing more.
    bar()->setValue(bar()->maximum() - 10);
    // Leaving the end and coming back makes the list report its end again while page 2 is still
    // held.
    bar()->setValue(bar()->maximum());
    // Lets a request set off by the scrolling get out before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(colleagueRequests().size(), 2u);
    ASSERT_TRUE(server.send("GET", u"/release"_s).status != 0);
    ASSERT_TRUE(showsCards(40));
    EXPECT_EQ(page->bloc()->state().page, 2);

    // The third page is not held and brings the cards from 40 to 60.
    scrollToEnd();
    ASSERT_TRUE(showsCards(60));
    // The demo has 60: the fourth page is empty, and then nothing is asked again.
    scrollToEnd();
    ASSERT_TRUE(requestsReach(4));
    // The empty page is counted as well, so the number ends at 4 with three pages of cards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc()->state().page == 4; }, kPatience));
    EXPECT_FALSE(page->bloc()->state().hasMore);
    // Going up and down again is a fresh arrival at the end, which would ask for page 5 if hasMore
    // were still set.
    bar()->setValue(0);
    bar()->setValue(bar()->maximum());
    // A full round trip, so that a stray request would be in the log before the count is read.
    server.send("GET", u"/release"_s);
    EXPECT_EQ(colleagueRequests().size(), 4u);
    EXPECT_EQ(page->cards().size(), 60);
}

TEST_F(NearbyColleaguesPageTest, AFirstPageThatFitsTheViewAsksForNoOtherAndAFailureIsAnEmptyList)
{
    placeAt(owner, kLat, kLng);
    signIn(owner);
    // Three cards leave nothing to scroll, so the end of the list is never reached by scrolling.
    seedColleagues(3);
    open();
    ASSERT_TRUE(showsCards(3));
    EXPECT_EQ(bar()->maximum(), 0);
    server.send("GET", u"/release"_s);
    // A short first page does not make the page ask for a second one to fill the view.
    EXPECT_EQ(colleagueRequests().size(), 1u);

    delete page;
    ASSERT_TRUE(server.clearRequests());
    // Set after the log is cleared and before open(), so the very first read of the new page
    // fails.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"colleague","status":500})")));
    open();
    // A failure ends in the normal status, the same as a list that came back empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc()->state().status == ColleagueStatus::normal; }, kPatience));
    EXPECT_TRUE(page->cards().isEmpty());
}

TEST_F(NearbyColleaguesPageTest, APointPickedOnTheMapListsAgainFromTheTopAndAnOlderPageIsDropped)
{
    placeAt(owner, kLat, kLng);
    signIn(owner);
    open();
    ASSERT_TRUE(showsCards(20));
    // The map opens as a picker on the centre.
    QTest::mouseClick(page->mapButton(), Qt::LeftButton);
    // The push happens within the click, so it can be checked without a wait.
    ASSERT_EQ(window.pushed.size(), 1u);
    const QUrl pushed(window.pushed[0]);
    EXPECT_EQ(pushed.path(), u"/map"_s);
    // The map's arguments travel as one text in the query parameter and are decoded in full before
    // they are read.
    const MapPageArgs args = MapPageArgs::fromText(QUrlQuery(pushed).queryItemValue(u"query"_s, QUrl::FullyDecoded));
    EXPECT_TRUE(args.selectable);
    // The point holds the latitude as x and the longitude as y.
    EXPECT_EQ(args.place, QPointF(kLat, kLng));
    // Both checks are needed: something was offered, and it is a callback that can be called.
    ASSERT_TRUE(window.offered && *window.offered);
    // The page closed: the slot is empty again.
    EXPECT_FALSE(pendingRouteResult().has_value());

    // A next page is under way when the point comes.
    ASSERT_TRUE(server.hold(json::parse(R"({"path":"colleague","until":{"path":"/release","count":1}})")));
    scrollToEnd();
    // This is page 2 for the old centre. The server keeps its reply back until the release further
    // down.
    ASSERT_TRUE(requestsReach(2));
    (*window.offered)(QVariant(u"not a point"_s));
    // The text offered just before is no point and is ignored: the next request carries these
    // coordinates.
    const QPointF picked(35.80, 51.45);
    (*window.offered)(QVariant(picked));
    // The new list is asked for at once, without waiting for the held page. The hold took one
    // request only, so this one is answered.
    ASSERT_TRUE(requestsReach(3));
    const json::object again = colleagueRequests()[2];
    EXPECT_EQ(queryOf(again, "lat"), "35.8");
    EXPECT_EQ(queryOf(again, "lng"), "51.45");
    EXPECT_EQ(queryOf(again, "page"), "1");
    // Waits for the centre, because the card count cannot tell: it is 20 both before and after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc()->state().center == picked; }, kPatience));
    EXPECT_EQ(page->cards().size(), 20);
    EXPECT_EQ(bar()->value(), 0);
    // The old centre's second page arrives late and is not added.
    ASSERT_TRUE(server.send("GET", u"/release"_s).status != 0);
    // Another round trip gives the freed reply time to come in before the events are processed.
    server.send("GET", u"/release"_s);
    QCoreApplication::processEvents();
    // Had the late page been added, there would be 40 cards and the page number would be 2.
    EXPECT_EQ(page->cards().size(), 20);
    EXPECT_EQ(page->bloc()->state().page, 1);
    // The new list pages on from its top.
    EXPECT_TRUE(page->bloc()->state().hasMore);
    scrollToEnd();
    ASSERT_TRUE(requestsReach(4));
    EXPECT_EQ(queryOf(colleagueRequests()[3], "page"), "2");
    // Later pages keep to the picked point and do not go back to the owner's location.
    EXPECT_EQ(queryOf(colleagueRequests()[3], "lat"), "35.8");
    ASSERT_TRUE(showsCards(40));
}

TEST_F(NearbyColleaguesPageTest, AChannelCardOpensItsSitePageOthersAndUnsafeLinksNothing)
{
    placeAt(owner, kLat, kLng);
    signIn(owner);
    seedColleagues(4, [](json::object &c, int i) {
        // Indexed by the colleague's number, which starts at 1, so the first entry is never used.
        // Number 2 returns before its link is read and keeps a null channel.
        const char *links[] = {"", "colleague-1", nullptr, "//evil.example/x", "../admin"};
        if (i == 2)
            return;
        json::object channel{{"_id", "ch-" + std::to_string(i)}, {"user_ref", c.at("_id")}, {"title", "کانال"},
                             {"image", nullptr}, {"link", links[i]}, {"description", nullptr}};
        c["channel"] = std::move(channel);
    });
    open();
    ASSERT_TRUE(showsCards(4));
    const auto cards = page->cards();
    std::vector<bool> marks;
    for (NearbyColleagueCard *card : cards)
        marks.push_back(card->showsChannel());
    // The mark depends on there being a channel, not on its link: cards 3 and 4 show it although
    // their links open nothing.
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(cards[0]->texts(), (QStringList{u"املاک 1"_s, u"همکار 1"_s, u"تهران"_s,
                                              distanceText(cards[0]->colleague().distance)}));
    // Every card is clicked, and yet only the address of the first one is collected.
    for (NearbyColleagueCard *card : cards)
        QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{server.baseUrl() + u"site/colleague-1"_s});
    // The site page of the channel is served.
    EXPECT_EQ(server.send("GET", u"/site/colleague-1"_s).status, 200);
}

TEST_F(NearbyColleaguesPageTest, ThePageOnTheDemoColleagues)
{
    placeAt(owner, kLat, kLng);
    signIn(owner);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the page is built, so that it is drawn in this appearance from the start.
        // TearDown goes back to light.
        useAppearance(dark);
        delete page;
        open();
        ASSERT_TRUE(showsCards(20));
        // A wide window keeps the list in a 700 column.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->cards().front()->width() == NearbyColleaguesPage::kColumnWidth; }, kPatience));
        // The pictures load on their own time, and the screen is saved only once they are in.
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(&window, u"nearby_colleagues"_s);
    }
}

} // namespace
