/*
 * Exercises FileListBloc, the state behind a list of files, with a real local store and a local
 * server. A test puts files, binders and shelves into the store, calls open() to seed the server
 * and load a list, sends events and reads the state that was published. Events answered from the
 * store are checked right after add(), while those that need the server are awaited through the
 * count of published states or a message. Toasts and scroll delays run on the test clock, and
 * changes from other devices are imitated by publishing on the page event bus.
 */
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "TestClock.h"

#include "common/controls/TextController.h"
#include "common/state/PageEventRegistry.h"
#include "common/theme/ColorCodes.h"
#include "files/list/FileListBloc.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileListArgs.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Hashtag.h"
#include "store/entities/MatchTag.h"
#include "store/entities/ScrollPosition.h"
#include "store/entities/Settings.h"

#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>
#include <memory>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Reports a joined channel without any connection being set up; the session is given this object
// in SetUp().
class AlwaysJoined : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// A list width that a test can change at will. The bloc shares this object, so a new value also
// counts for a list that is already open.
class FixedWidth : public ListViewWidth {
public:
    double width = 1000;
    double logicalWidth() const override { return width; }
};

// The bloc gets this as its present time through nowMillis, so windows counted in months back from
// now have exact edges, down to one millisecond.
constexpr qint64 kNow = 1760000000000;
constexpr qint64 kMonth = kListMonthMillis;

// The agency "u-aftab" with its owner signed in, the form's property types 50 to 52 and
// the local server holding every file added with a server id.
class FileListBlocTest : public RepositoryTest {
protected:
    // An ASSERT that fails here makes gtest skip the test body. The server has to be started
    // before its base address is read for the session, and the token sealer is installed before
    // users with tokens are saved.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        makeAgency();
        // The three token pairs must match the accounts written in seedServer(), which ties tok-1
        // to u-aftab, tok-2 to a-reza and tok-3 to a-hamid.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        agent.accessToken = text("tok-2");
        agent.refreshToken = text("ref-2");
        repo<UserRepository>()->save(agent);
        viceManager.accessToken = text("tok-3");
        viceManager.refreshToken = text("ref-3");
        repo<UserRepository>()->save(viceManager);
        signIn(owner);
        // These three types become the tabs of a filtered list, in this order: tab 0 is type 50,
        // tab 1 is 51 and tab 2 is 52.
        for (qint64 code : {50, 51, 52}) {
            FormToggle toggle;
            toggle.key = code;
            toggle.parentKey = text("property");
            toggle.title = u"نوع "_s + QString::number(code);
            repo<FileRepository>()->put(toggle);
        }
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        // Collects what the session itself reports, such as a failed request. Texts the bloc wants
        // shown go to shownMessages instead, so a test can tell the two apart.
        session->onMessage = [this](const QString &message) { messages.append(message); };
        width = std::make_shared<FixedWidth>();
    }
    // Runs against the order of SetUp(): the bloc was built on *session and goes first, then the
    // session, then the server it talks to.
    void TearDown() override
    {
        bloc.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // A stored file with that server id, also on the server.
    File addServerFile(const QString &id, qint64 trade, qint64 type, const std::function<void(File &)> &change = {})
    {
        // The change callback runs last, so it can override the id, code and date set before it.
        // Codes start at 101, because lastCode begins at 100 and is raised before use. The first
        // file is thus dated 1700000000000 - 101 and the second one millisecond earlier.
        const File file = addFile(trade, type, [&](File &f) {
            f.serverId = id;
            f.autoCode = ++lastCode;
            // Newest first in the order they were added.
            f.date = 1700000000000 - f.autoCode;
            if (change)
                change(f);
        });
        // The server's record carries just the id, trade, type, code and owner. Labels, prices,
        // pins and the like exist in the local store alone.
        json::object record{{"trade_ref", trade}, {"type", type}, {"code", {{"auto", file.autoCode}}},
                            {"user_ref", "u-aftab"}};
        record["_id"] = id.toStdString();
        // Only collected here. The server receives the records when open() seeds it, so a file
        // added afterwards is unknown to it until the next open().
        records.push_back(record);
        return file;
    }
    // count files f-<from>.. of that trade and type, newest first in their order.
    void addMany(int from, int count, qint64 trade, qint64 type, const std::function<void(File &, int)> &change = {})
    {
        for (int i = from; i < from + count; ++i) {
            // The date set here replaces the one derived from the code, so the order follows i:
            // f-1 is one millisecond newer than f-2. A file added by addServerFile() alone is
            // dated by its code of 101 or more, and so sorts behind f-1 to f-100.
            addServerFile(u"f-"_s + QString::number(i), trade, type, [&](File &f) {
                f.date = 1700000000000 - i;
                if (change)
                    change(f, i);
            });
        }
    }
    void seedServer()
    {
        json::object seed;
        // Both agents name u-aftab as their parent, which makes them members of the owner's agency
        // on the server as well.
        seed["accounts"] = json::parse(R"([{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"a-reza","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"},
            {"_id":"a-hamid","parent_ref":"u-aftab","access_token":"tok-3","refresh_token":"ref-3"}])");
        seed["data"] = json::object{{"property", records}};
        ASSERT_TRUE(server.seed(seed));
    }
    // The texts are pasted into JSON unescaped: id must need no escaping, and access must itself
    // be a JSON array such as ["a-reza"] or []. Using an id a second time updates that binder,
    // which the access test relies on.
    Dravonel addBinder(const char *id, qint64 trade, qint64 type, const char *access)
    {
        return repo<BinderRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":")") + id + R"(","trade_ref":)" + std::to_string(trade) + R"(,"property_ref":)"
            + std::to_string(type) + R"(,"color":3,"access":)" + access + "}"));
    }
    // access and binders are both raw JSON arrays. The binders are named by server id, not by the
    // local id that binderArgs() takes.
    void addShelf(const char *id, const char *access, const char *binders)
    {
        repo<ShelfRepository>()->upsertFromJson(parseObject(std::string(R"({"_id":")") + id
                                                            + R"(","name":"کمد","type":1,"access":)" + access
                                                            + R"(,"dravonel":)" + binders + "}"));
    }

    FileListBloc &open(const FileListArgs &args)
    {
        // Files, binders and users therefore have to be in place before open() is called. Calling
        // it again seeds the server afresh from the records collected so far.
        seedServer();
        FileListServices services{hub(), *session, bus};
        // This id comes back in the expected channel/property_remove calls.
        services.agentChannelId = [] { return text("ch-1"); };
        // Read through the fixture when the bloc asks, and null unless the test has filled
        // settings before opening.
        services.settings = [this] { return settings; };
        services.showMessage = [this](const QString &message) { shownMessages.append(message); };
        services.viewWidth = width;
        services.nowMillis = [] { return kNow; };
        // The new bloc is constructed before the assignment destroys the old one, so for a moment
        // both exist. Pointers or references to the old bloc are dead afterwards.
        bloc = std::make_unique<FileListBloc>(std::move(services));
        // Connected before the load event, so the states of the load are counted too. The bloc is
        // also the context object, which ends the connection with it. A toast is recorded once per
        // published state that carries it, so publishing the same toast twice would show up as two
        // entries.
        QObject::connect(bloc.get(), &BlocBase::changed, bloc.get(), [this] {
            ++published;
            if (bloc->state().toast)
                toasts.append(bloc->state().toast->text);
        });
        // The arguments travel as JSON text, as they would to a page. Tests read the state
        // straight after open(), so the load has to be complete when add() returns.
        bloc->add(FileListLoadRequested{args.jsonText()});
        return *bloc;
    }
    const FileListState &state() const { return bloc->state(); }
    QStringList shown() const
    {
        QStringList ids;
        // A file without a server id, such as a draft, appears as "local-" and its store id, so it
        // cannot vanish from a comparison unnoticed.
        for (const FileViewModel &view : state().files)
            ids.append(view.file().serverId.value_or(u"local-"_s + QString::number(view.file().id)));
        return ids;
    }
    // Sends an event that waits for the server and waits until it published n states.
    template <class Event>
    bool addAndWait(Event event, int states = 1)
    {
        // Taken before add(), so a state published during that call still counts. The wait ends at
        // the first state after the answer, which for an action with a toast is the one showing
        // the toast; the state that clears it follows when the clock is advanced.
        const int before = published;
        bloc->add(std::move(event));
        return QTest::qWaitFor([&] { return published >= before + states; }, 10000);
    }
    bool waitForCall(const std::string &prefix)
    {
        return QTest::qWaitFor([&] { return lastCall().rfind(prefix, 0) == 0; }, 10000);
    }
    std::string lastCall()
    {
        std::string out;
        // Walks all recorded requests and keeps the last one whose path starts with property/ or
        // channel/, so other traffic does not disturb the comparison. The result reads like PUT
        // property/pin {...}, with the body as serialized text; expected strings must therefore
        // have the same key order. With no such request the result is empty.
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            if (path.rfind("property/", 0) == 0 || path.rfind("channel/", 0) == 0)
                out = std::string(request.at("method").as_string()) + " " + path + " "
                      + json::serialize(request.at("body"));
        }
        return out;
    }
    std::optional<File> stored(const QString &id) { return repo<FileRepository>()->findByServerId(id); }
    void publishOnBus(const char *event, const QVariantMap &payload) { bus.publish(QString::fromUtf8(event), payload); }

    TestClock clock;
    LocalServer server;
    AlwaysJoined channel;
    // Declared before the session and the bloc, and members are destroyed in reverse order, so the
    // bus outlives a bloc that still holds subscriptions.
    PageEventRegistry bus;
    std::unique_ptr<ApiSession> session;
    std::shared_ptr<FixedWidth> width;
    std::shared_ptr<Settings> settings;
    std::unique_ptr<FileListBloc> bloc;
    // What the server will be seeded with. Clearing it leaves the local store as it is; a test
    // that wants an empty store must remove the files there too.
    json::array records;
    qint64 lastCode = 100;
    // Counts over the whole test and is not reset by open(), so tests compare it with a value
    // noted earlier rather than with a fixed number.
    int published = 0;
    QStringList messages;
    QStringList toasts;
    QStringList shownMessages;
};

// An empty trade leaves tradeType unset, which stands for a list over all trades.
FileListArgs filteredArgs(std::optional<qint64> trade = 1)
{
    FileListArgs args;
    args.isFiltered = true;
    args.tradeType = trade;
    args.pageTitle = text("نتیجه فیلتر");
    return args;
}

// binderId is the binder's id in the local store, as returned by addBinder(), and not its server
// id.
FileListArgs binderArgs(qint64 binderId, qint64 trade = 1, qint64 type = 50)
{
    FileListArgs args;
    args.dravonelId = binderId;
    args.tradeType = trade;
    args.propertyType = type;
    args.pageTitle = text("دراونل فروش");
    return args;
}

FileListArgs searchArgs(std::optional<qint64> trade = 1, std::optional<qint64> type = 50)
{
    FileListArgs args;
    args.isSearch = true;
    args.tradeType = trade;
    args.propertyType = type;
    args.pageTitle = text("جستجو");
    return args;
}

// Turns the whole list into one text, so a comparison covers the order, the keys, the values and
// the enabled flags at once.
QString filtersText(const std::vector<FilterCriterion> &filters)
{
    return QString::fromStdString(json::serialize(FilterCriterion::listToJson(filters)));
}

} // namespace

// ---- loading

TEST_F(FileListBlocTest, EachKindOfListLoadsFromItsArguments)
{
    // The rent offer whose matches are shown, rent requests in and out of its ranges.
    const File offer = addServerFile(text("o-rent"), 2, 50, [](File &f) {
        // The ranges reach ten percent to either side of these prices: 100000000 gives 90000000 to
        // 110000000, 5000000 gives 4500000 to 5500000 and 8000000 gives 7200000 to 8800000.
        f.price1 = 100000000;
        f.price2 = 5000000;
        f.totalPrice = 8000000;
        f.districts = QStringList{text("d-1"), text("d-2")};
    });
    // Trade 9 with nothing but price2 set. It is matched against trade 5 within 1800000000 to
    // 2200000000, which takes in the 1900000000 of s-fits.
    const File saleArchived = addServerFile(text("o-sale"), 9, 51, [](File &f) { f.price2 = 2000000000; });
    addServerFile(text("r-fits"), 6, 50, [](File &f) {
        f.price1 = 95000000;
        f.price2 = 5200000;
        f.totalPrice = 8100000;
        f.districts = QStringList{text("d-2")};
    });
    // Shares district d-1 with the offer but lies outside all three price ranges, so it must be
    // left out on price.
    addServerFile(text("r-dear"), 6, 50, [](File &f) {
        f.price1 = 300000000;
        f.price2 = 20000000;
        f.totalPrice = 29000000;
        f.districts = QStringList{text("d-1")};
    });
    // The opposite case: its prices equal the offer's, but d-9 is not one of the offer's
    // districts.
    addServerFile(text("r-away"), 6, 50, [](File &f) {
        f.price1 = 100000000;
        f.price2 = 5000000;
        f.totalPrice = 8000000;
        f.districts = QStringList{text("d-9")};
    });
    addServerFile(text("s-fits"), 5, 51, [](File &f) { f.price2 = 1900000000; });

    struct Case {
        const char *name;
        ObjectId matchFile;
        qint64 trade;
        qint64 type;
        const char *filters;
        QStringList files;
    };
    const Case cases[] = {
        {"a rent offer lists rent requests in its three ranges and districts", offer.id, 6, 50,
         R"([{"key":"price.price_1","value":{"value_1":"90000000","value_2":"110000000"},"enabled":true},)"
         R"({"key":"price.price_2","value":{"value_1":"4500000","value_2":"5500000"},"enabled":true},)"
         R"({"key":"price.total_price","value":{"value_1":"7200000","value_2":"8800000"},"enabled":true},)"
         R"({"key":"district_array","value":{"value_1":"#,#,#,#d-1#,#,#,#d-2"},"enabled":true}])",
         {text("r-fits")}},
        {"an archived sale offer lists sale requests", saleArchived.id, 5, 51,
         R"([{"key":"price.price_2","value":{"value_1":"1800000000","value_2":"2200000000"},"enabled":true}])",
         {text("s-fits")}},
    };
    // Each round opens a new bloc on the same store. The arguments carry nothing but the offer's
    // id, so the trade, the type and the filters in the state must all be derived from the stored
    // offer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileListArgs args;
        args.matchFileId = c.matchFile;
        open(args);
        EXPECT_EQ(state().status, FileListStatus::normal);
        EXPECT_EQ(state().pageType, FileListPageType::match);
        EXPECT_EQ(state().tradeType, c.trade);
        EXPECT_EQ(state().propertyType, c.type);
        EXPECT_EQ(filtersText(state().filters), text(c.filters)) << "stored without the district conversion";
        EXPECT_EQ(shown(), c.files);
        ASSERT_FALSE(state().files.empty());
        // No match tag has been stored for these files, and that reads as unknown.
        EXPECT_EQ(state().files.front().matchStatus(), MatchTagType::unknown);
        EXPECT_FALSE(state().isBinderList);
    }

    // A match file that is gone leaves the arguments' own trade and type.
    FileListArgs missing;
    // An id that no stored file has. No property type is given either, and the state shows that as
    // -1.
    missing.matchFileId = 9999;
    missing.tradeType = 1;
    open(missing);
    EXPECT_FALSE(state().matchFile);
    EXPECT_EQ(state().tradeType, 1);
    EXPECT_EQ(state().propertyType, -1);
}

TEST_F(FileListBlocTest, AnAgentsFilteredListShowsOnlyTheFilesOfTheBindersTheAgentSees)
{
    addMany(1, 3, 1, 50);                                   // sale apartments: binder b-sale
    addMany(4, 2, 2, 50);                                   // rent apartments: binder b-rent
    addMany(6, 2, 1, 51);                                   // sale shops: only the hidden binder
    // The eighth file added, so its code is 108 and its date lies 108 ms before the base. f-1 to
    // f-5 are at most 5 ms before it, which is why f-both comes last in the expected lists.
    addServerFile(text("f-both"), 1, 50, [](File &f) { f.label = 2; });
    addBinder("b-sale", 1, 50, R"(["a-reza"])");
    addBinder("b-sale-2", 1, 50, R"(["a-reza"])");          // the same files once more
    addBinder("b-rent", 2, 50, R"(["a-reza"])");
    addBinder("b-shop", 1, 51, "[]");
    // The shelf admits the agent and names all four binders, b-shop included. Since b-shop's own
    // access list is empty, its files must stay hidden: access to the shelf is not enough.
    addShelf("s-1", R"(["a-reza"])", R"(["b-sale","b-sale-2","b-rent","b-shop"])");

    struct Case {
        const char *name;
        User *user;
        std::optional<qint64> trade;
        // One count per tab, in the order of types 50, 51 and 52. For the agent, b-sale and
        // b-sale-2 hold the same four files, so a sum over binders would give 8 where 4 is right.
        // Over all trades the two rent files bring it to 6.
        std::vector<qint64> counts;
        QStringList files;
    };
    const QStringList allApartments{text("f-1"), text("f-2"), text("f-3"), text("f-4"), text("f-5"), text("f-both")};
    const Case cases[] = {
        {"the owner: every file of the trade", &owner, 1, {4, 2, 0}, {text("f-1"), text("f-2"), text("f-3"), text("f-both")}},
        {"the agent: distinct files of the visible binders", &agent, 1, {4, 0, 0},
         {text("f-1"), text("f-2"), text("f-3"), text("f-both")}},
        {"the agent, every trade", &agent, std::nullopt, {6, 0, 0}, allApartments},
        {"a vice-manager as the owner", &viceManager, std::nullopt, {6, 2, 0}, allApartments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        // Has to follow signIn(), so that the hub the bloc works with takes up the new user before
        // the list is loaded.
        hub().reloadCurrentUser();
        open(filteredArgs(c.trade));
        std::vector<qint64> counts;
        for (const PropertyTypeTab &tab : state().tabs)
            counts.push_back(tab.count);
        EXPECT_EQ(counts, c.counts);
        ASSERT_EQ(state().tabs.size(), 3u);
        EXPECT_TRUE(state().tabs[0].selected);
        EXPECT_EQ(state().propertyType, 50);
        EXPECT_EQ(shown(), c.files);
        EXPECT_EQ(state().pageType, FileListPageType::filtered);
        // The filter icon is expected just where no trade was given.
        EXPECT_EQ(state().optionsIcon, c.trade ? std::nullopt : std::optional<QString>(u"filterVariant"_s));
    }

    // The agent's shops tab: the only binder of shops is hidden, so nothing shows.
    signIn(agent);
    hub().reloadCurrentUser();
    open(filteredArgs(1));
    bloc->add(PropertyTypeTabSelected{state().tabs[1]});
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(state().tabs[1].selected);
    EXPECT_FALSE(state().tabs[0].selected);
}

TEST_F(FileListBlocTest, PagesOfAHundredUntilAShortPage)
{
    struct Case {
        int files;
        std::vector<qsizetype> sizes;  // after the load and each next page
    };
    // 250 files give 100, 100 and 50, and the short third page ends the list. Exactly 100 fill the
    // first page, so one more, empty page is needed to learn that nothing follows. With 30 the
    // first page already tells.
    const Case cases[] = {
        {250, {100, 200, 250, 250}},
        {100, {100, 100, 100}},
        {30, {30, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files);
        // Clears both sides, the server's records and the local store, because files left from the
        // previous case would add to the counts of this one.
        records.clear();
        for (const File &file : repo<FileRepository>()->getAll<File>())
            repo<FileRepository>()->removeById<File>(file.id);
        addMany(1, c.files, 1, 50);
        open(searchArgs());
        std::vector<qsizetype> sizes{qsizetype(state().files.size())};
        for (std::size_t i = 1; i < c.sizes.size(); ++i) {
            bloc->add(NextPageRequested{});
            // Read directly after add(): a next page comes from the local store without waiting
            // for the server.
            sizes.push_back(qsizetype(state().files.size()));
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_FALSE(state().hasMore);
        // removeDuplicates() returns how many entries it took out, so 0 means that no page
        // repeated a file of an earlier one.
        EXPECT_EQ(shown().removeDuplicates(), 0) << "no file twice";
        // With 30 files the load has already ended the list, so the extra request changes nothing
        // and the flag set by the load remains. With 100 or more a next page was really read.
        EXPECT_EQ(state().animateOnChange, c.files < 100) << "a next page adds without the transition";
    }
}

TEST_F(FileListBlocTest, AMatchListComparesDistrictsByMatchOnEveryPage)
{
    const File offer = addServerFile(text("o-rent"), 1, 50, [](File &f) {
        f.price2 = 1000;
        f.districts = QStringList{text("d-1")};
    });
    // 70 requests in the district, 60 without any: a district match takes both.
    addMany(1, 130, 5, 50, [](File &f, int i) {
        // All 130 have the offer's price, so the districts alone decide. A filter applied on the
        // first page but not on the next would change the total of 100 + 30.
        f.price2 = 1000;
        if (i <= 70)
            f.districts = QStringList{text("d-1")};
    });
    FileListArgs args;
    args.matchFileId = offer.id;
    open(args);
    ASSERT_EQ(state().files.size(), 100u);
    bloc->add(NextPageRequested{});
    EXPECT_EQ(state().files.size(), 130u);
    EXPECT_EQ(shown().removeDuplicates(), 0);
    // A sort reads the same list.
    bloc->add(SortChanged{u"code.auto"_s, u"asc"_s});
    EXPECT_EQ(state().files.size(), 100u);
    // The sort starts over at the first page, so 30 of the 130 are still to come.
    EXPECT_TRUE(state().hasMore);
}

TEST_F(FileListBlocTest, ABinderListRestoresItsSavedScrollPosition)
{
    addMany(1, 250, 1, 50);
    const Dravonel binder = addBinder("b-sale", 1, 50, "[]");
    // files is the number expected after the restore. The saved position decides how many pages
    // must be loaded before the list is long enough to jump there.
    struct Case {
        const char *name;
        double width;
        double position;
        qsizetype files;
        bool jumps;
    };
    const Case cases[] = {
        // 5 columns of cards 372 high: 7440 / 372 * 5 = 100 files above, no more pages.
        {"within the first page", 1000, 7440, 100, true},
        // 30 rows of 5 = 150 files above: two pages first.
        {"beyond the first page", 1000, 11160, 200, true},
        // Narrower than one card: one column, not a division by zero.
        {"a narrow view", 150, 11160, 100, true},
        {"no view yet", 0, 11160, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before open(), because the load reads it. The width is set first as well, as it
        // decides the number of columns and so the number of files above the position.
        repo<BinderRepository>()->saveScrollPosition(binder.id, c.position);
        width->width = c.width;
        open(binderArgs(binder.id));
        // The value -1 means that no jump was asked for, and it cannot be confused with a saved
        // position.
        double jumped = -1;
        // The handle exists only once the list is open. Connecting this late still catches the
        // jump because the restore waits on the test clock, which has not moved yet.
        QObject::connect(state().scrollController.get(), &ScrollHandle::jumpRequested, bloc.get(),
                         [&](double offset) { jumped = offset; });
        // Covers both waits, the delay before the restore and the one after extra pages were
        // loaded, with 32 ms to spare.
        clock.advance(FileListBloc::kScrollRestoreDelayMs + FileListBloc::kScrollAfterPagesMs + 32);
        EXPECT_EQ(qsizetype(state().files.size()), c.files);
        EXPECT_EQ(jumped, c.jumps ? c.position : -1);
    }
    // The narrow case in numbers: one column makes 11160 / 372 = 30 files above, which the first
    // page holds. A width of 1000 gives 5 columns but 3000 gives 8, so the count does not grow in
    // step with the width.
    EXPECT_EQ(FileGridMetrics::of(150, false).columnCount, 1);
    EXPECT_EQ(FileGridMetrics::of(3000, false).columnCount, 8);
    EXPECT_EQ(FileGridMetrics::of(0, false).columnCount, 0);
}

// ---- actions

TEST_F(FileListBlocTest, EachFileActionCallsTheServerAndChangesTheList)
{
    addServerFile(text("f-bin"), 1, 50);
    addServerFile(text("f-del"), 1, 50);
    addServerFile(text("f-arc"), 1, 50);
    addServerFile(text("f-pin"), 1, 50);
    addServerFile(text("f-lab"), 1, 50);
    addServerFile(text("f-ad"), 1, 50, [](File &f) { f.adStatus = AdStatus::published; });
    // In the bin from the start, so it is not among the shown files. It counts towards binCount
    // and is what remains once f-bin has been restored.
    addServerFile(text("f-bak"), 1, 50, [](File &f) { f.recycleBin = true; });
    const Dravonel binder = addBinder("b-sale", 1, 50, "[]");

    struct Case {
        const char *name;
        // A file action is made of a key, a server id and a value whose type depends on the key: a
        // bool, a trade or a label. Archiving adds a date as a fourth part.
        FileAction action;
        const char *call;
        const char *toast;  // none: nothing dropped
        std::function<bool(const std::optional<File> &)> stored;
    };
    const Case cases[] = {
        {"bin", {u"bin"_s, u"f-bin"_s, true}, R"(PUT property/delete {"property_ids":["f-bin"],"type":true})",
         "فایل با موفقیت به سطل آشغال انتقال یافت.", [](const auto &f) { return f && f->recycleBin; }},
        {"delete", {u"delete"_s, u"f-del"_s, true}, R"(PUT property/die {"property_ids":["f-del"],"type":true})",
         "فایل با موفقیت حذف شد.", [](const auto &f) { return !f; }},
        {"archive", {u"archive"_s, u"f-arc"_s, qint64(9), 1700000000001},
         R"(PUT property/archive {"property_ids":["f-arc"],"trade_type":9,"date":1700000000001})",
         "فایل با موفقیت بایگانی شد.", [](const auto &f) { return f && f->tradeType == 9; }},
        {"pin", {u"pin"_s, u"f-pin"_s, true}, R"(PUT property/pin {"property_ids":["f-pin"],"type":true})", nullptr,
         [](const auto &f) { return f && f->pin == QStringList{text("u-aftab")}; }},
        {"label", {u"label"_s, u"f-lab"_s, qint64(5)}, R"(PUT property/label {"property_id":"f-lab","type":5})",
         nullptr, [](const auto &f) { return f && f->label == 5; }},
        {"off the channel", {u"status.ad"_s, u"f-ad"_s, false},
         R"(PUT channel/property_remove {"channel_id":"ch-1","property_id":"f-ad"})", nullptr,
         [](const auto &f) { return f && f->adStatus == AdStatus::unpublished; }},
    };
    open(binderArgs(binder.id));
    // Lets the scroll restore of a binder list finish first, so that none of its states is
    // mistaken for the answer to an action.
    clock.advance(FileListBloc::kScrollRestoreDelayMs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        const QStringList before = shown();
        // All actions run on one list, so the rows depend on their order in the table; each works
        // on a file of its own.
        ASSERT_TRUE(addAndWait(FileActionEvent{c.action}));
        EXPECT_EQ(lastCall(), c.call);
        EXPECT_TRUE(c.stored(stored(c.action.fileId)));
        // A null toast in the table also means that the file stays. Taking a file off the channel
        // belongs there in a binder list, whereas a channel list drops it.
        const bool dropped = c.toast != nullptr;
        EXPECT_EQ(shown().contains(c.action.fileId), !dropped);
        EXPECT_EQ(shown().indexOf(c.action.fileId), dropped ? -1 : before.indexOf(c.action.fileId))
            << "refreshed in place";
        if (dropped) {
            ASSERT_TRUE(state().toast);
            EXPECT_EQ(state().toast->text, text(c.toast));
            EXPECT_EQ(state().toast->kind, ToastStatus::success);
            // Stops 16 ms before the end to prove that the toast is still up, then goes the last
            // 16 ms to prove that it leaves on time. The file itself is already gone from the list
            // while the toast shows.
            clock.advance(FileListBloc::kActionToastMs - 16);
            EXPECT_TRUE(state().toast) << "shown for 200 ms";
            clock.advance(16);
        }
        EXPECT_FALSE(state().toast);
        EXPECT_EQ(toasts, dropped ? QStringList{text(c.toast)} : QStringList{});
    }
    // f-bak was there from the start and f-bin was added by the first action. f-del was deleted
    // outright and is not counted.
    EXPECT_EQ(state().binCount, 2) << "a binder list counts its bin again";

    // A bin restore in bin mode, then the bin emptied.
    bloc->add(BinModeToggled{true});
    EXPECT_EQ(shown(), (QStringList{text("f-bin"), text("f-bak")}));
    // The same key as binning, with false as the value, brings a file back.
    ASSERT_TRUE(addAndWait(FileActionEvent{{u"bin"_s, u"f-bin"_s, false}}));
    EXPECT_EQ(state().toast->text, text("فایل با موفقیت بازیابی شد."));
    clock.advance(FileListBloc::kActionToastMs);
    EXPECT_EQ(shown(), QStringList{text("f-bak")});
    // Emptying names no file. The call carries the list's type, trade and filters instead, and the
    // server clears by those.
    ASSERT_TRUE(addAndWait(FileActionEvent{{u"empty"_s, QString(), true}}));
    EXPECT_EQ(lastCall(), R"(PUT property/clean {"type":50,"trade_ref":1,"filter":[]})");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(state().binCount, 0);
    EXPECT_FALSE(stored(text("f-bak")));
}

TEST_F(FileListBlocTest, AFailedActionChangesNothing)
{
    addMany(1, 2, 1, 50);
    open(searchArgs());
    const QStringList before = shown();
    // The plan matches any path and is good for six requests, one for each send() below. Adding or
    // removing a send() means changing the count with it.
    json::object plan = json::parse(R"({"path":"*","status":500,"message":"سرور در دسترس نیست"})").as_object();
    plan["count"] = 6;
    ASSERT_TRUE(server.fail(plan));
    const int states = published;
    int calls = 0;
    // No state is expected after a failure, so addAndWait() would time out. The session's message
    // is the sign that the answer has arrived, and there must be exactly one per call.
    const auto send = [&](auto event) {
        bloc->add(std::move(event));
        ++calls;
        return QTest::qWaitFor([&] { return messages.size() == calls; }, 10000);
    };
    ASSERT_TRUE(send(FileActionEvent{{u"bin"_s, u"f-1"_s, true}}));
    ASSERT_TRUE(send(FileActionEvent{{u"pin"_s, u"f-1"_s, true}}));
    ASSERT_TRUE(send(BulkActionEvent{{u"f-1"_s, u"f-2"_s}, u"archive"_s, qint64(9), 1}));
    ASSERT_TRUE(send(CopyFileEvent{0, u"f-1"_s}));
    ASSERT_TRUE(send(SetListFileHashtagsEvent{u"f-1"_s, 0, {}, {u"h-1"_s}}));
    ASSERT_TRUE(send(SendFilesToColleaguesEvent{{u"f-1"_s}, {u"a-reza"_s}}));
    // Moves past the toast times, so a state that was merely delayed would be seen as well.
    clock.advance(2000);
    EXPECT_EQ(published, states) << "no state after a failed call";
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(shownMessages.isEmpty());
    EXPECT_FALSE(stored(text("f-1"))->recycleBin);
}

TEST_F(FileListBlocTest, TheRentDueWindowKeepsOrDropsAFile)
{
    // f-1 lies exactly twelve months back and f-2 one millisecond further, which puts f-2 second.
    // Both are inside the window of eleven to thirteen months that the filter below sets. f-3 has
    // another type and belongs to tab 1.
    addServerFile(text("f-1"), 2, 50, [](File &f) { f.date = kNow - 12 * kMonth; });
    addServerFile(text("f-2"), 2, 50, [](File &f) { f.date = kNow - 12 * kMonth - 1; });
    addServerFile(text("f-3"), 2, 51);
    FileListArgs args = filteredArgs(2);
    args.canSetArchiveDate = true;
    args.filters = {FilterCriterion::make(u"date.register"_s, QString::number(kNow - 13 * kMonth),
                                          QString::number(kNow - 11 * kMonth))};
    open(args);
    ASSERT_EQ(shown(), (QStringList{text("f-1"), text("f-2")}));
    EXPECT_EQ(state().tabs[0].count, 2);

    // Five milliseconds later is still about twelve months back, so the file passes the list's
    // date filter again and stays.
    ASSERT_TRUE(addAndWait(FileActionEvent{{u"date.register"_s, u"f-1"_s, kNow - 12 * kMonth + 5}}));
    EXPECT_EQ(lastCall(), "PUT property/due_date {\"property_id\":\"f-1\",\"date\":" + std::to_string(kNow - 12 * kMonth + 5) + "}");
    EXPECT_FALSE(state().toast) << "inside the window: kept, no toast";
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-2")}));

    // The present moment is newer than the upper edge of eleven months back, so the file no longer
    // passes the filter. It leaves the list and is reported with the archive text.
    ASSERT_TRUE(addAndWait(FileActionEvent{{u"date.register"_s, u"f-2"_s, kNow}}));
    ASSERT_TRUE(state().toast);
    EXPECT_EQ(state().toast->text, text("فایل با موفقیت بایگانی شد."));
    EXPECT_EQ(shown(), QStringList{text("f-1")});
    clock.advance(FileListBloc::kActionToastMs);
    EXPECT_FALSE(state().toast);
    // Checked after the toast has ended, when the tabs must show the new count and tab 0 must
    // still be the selected one.
    EXPECT_EQ(state().tabs[0].count, 1) << "the tabs are read again";
    EXPECT_TRUE(state().tabs[0].selected);
}

TEST_F(FileListBlocTest, BulkPinKeepsTheFilesInPlaceAndEndsSelection)
{
    addMany(1, 4, 1, 50);
    open(searchArgs());
    // This one event both starts the selection mode and selects f-2; the toggle after it adds f-3.
    bloc->add(SelectFileEvent{1, u"f-2"_s});
    bloc->add(FileSelectionToggled{2, u"f-3"_s, true});
    EXPECT_TRUE(state().selectionMode);
    EXPECT_EQ(state().selectedCount, 2);
    ASSERT_TRUE(addAndWait(BulkActionEvent{{u"f-2"_s, u"f-3"_s}, u"pin"_s, true}));
    EXPECT_EQ(lastCall(), R"(PUT property/pin {"property_ids":["f-2","f-3"],"type":true})");
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-2"), text("f-3"), text("f-4")}));
    EXPECT_TRUE(state().files[1].isPinnedBy(text("u-aftab")));
    EXPECT_FALSE(state().selectionMode);

    // A bulk action that moves files out of the list removes all of them with the same state. What
    // is left keeps its order.
    ASSERT_TRUE(addAndWait(BulkActionEvent{{u"f-1"_s, u"f-4"_s}, u"bin"_s, true}));
    EXPECT_EQ(shown(), (QStringList{text("f-2"), text("f-3")}));
}

TEST_F(FileListBlocTest, ChoosingAFilesOwnMatchTagAgainTakesItAway)
{
    const File offer = addServerFile(text("o-1"), 1, 50, [](File &f) { f.price2 = 1000; });
    // Trade 5 is the request side of a trade 1 offer. With the same price it is the one match, so
    // files[0] below is r-1.
    addServerFile(text("r-1"), 5, 50, [](File &f) { f.price2 = 1000; });
    FileListArgs args;
    args.matchFileId = offer.id;
    open(args);
    ASSERT_EQ(shown(), QStringList{text("r-1")});
    // The offer is named in the path and the matching file in tag_for. The event carries the view
    // as it is shown now, and its present status decides whether the tag is set or taken back.
    ASSERT_TRUE(addAndWait(MatchTagChanged{state().files[0], MatchTagType::visited}));
    EXPECT_EQ(lastCall(), R"(PUT property/tag/o-1 {"tag_for":"r-1","type":50,"status":2})");
    EXPECT_EQ(state().files[0].matchStatus(), MatchTagType::visited);
    // files[0] now reads visited, so choosing visited once more sends -1. The stored tag must then
    // be deleted, not kept with an empty status, hence the count of 0 below.
    ASSERT_TRUE(addAndWait(MatchTagChanged{state().files[0], MatchTagType::visited}));
    EXPECT_EQ(lastCall(), R"(PUT property/tag/o-1 {"tag_for":"r-1","type":50,"status":-1})");
    EXPECT_EQ(state().files[0].matchStatus(), MatchTagType::unknown);
    EXPECT_EQ(repo<FileRepository>()->box<MatchTag>().count(), 0u);
}

TEST_F(FileListBlocTest, EventsByIndexActOnlyOnTheFileTheyName)
{
    addMany(1, 3, 1, 50);
    open(searchArgs());
    // The page drew f-2 at index 1, but f-1 has left meanwhile.
    bloc->add(BinCountRefreshRequested{u"f-1"_s});
    // With f-1 gone, f-2 has moved to index 0 and f-3 is at index 1. An event saying "index 1,
    // f-2" now contradicts the list.
    ASSERT_EQ(shown(), (QStringList{text("f-2"), text("f-3")})) << "the details page's removed file leaves";
    // All three events name index 1 with the id f-2, which is really f-3's place. They must be
    // dropped without a state and without falling back on either file.
    const int states = published;
    bloc->add(SelectFileEvent{1, u"f-2"_s});
    bloc->add(FileSelectionToggled{1, u"f-2"_s, true});
    bloc->add(CopyFileEvent{1, u"f-2"_s});
    EXPECT_EQ(published, states);
    EXPECT_FALSE(state().selectionMode);
    EXPECT_FALSE(state().files[1].isSelected());
    // Index and id agree here, so the copy is made.
    ASSERT_TRUE(addAndWait(CopyFileEvent{0, u"f-2"_s}));
    EXPECT_EQ(lastCall(), "POST property/copy/f-2 {}");
    EXPECT_EQ(shown().size(), 3);
    // The three files have codes 101 to 103, and the copy carries the next one, 104.
    EXPECT_EQ(state().files[0].file().autoCode, 104) << "the copy comes first";
}

TEST_F(FileListBlocTest, HashtagsSendToColleaguesAndTheCardLayout)
{
    addMany(1, 2, 1, 50);
    Hashtag hashtag;
    hashtag.serverId = text("h-1");
    hashtag.title = text("#نوساز");
    repo<HashtagRepository>()->put(hashtag);
    // Must be set before open(), as the other tests run with null settings. The template is put
    // into the store before the settings point at it, and its id is used further down to read it
    // back.
    settings = std::make_shared<Settings>();
    auto look = std::make_shared<FileItemTemplate>();
    ServiceLocator::get<SettingsStore>(hub())->put(*look);
    settings->fileItemTemplate.setTarget(look);
    ServiceLocator::get<SettingsStore>(hub())->save(*settings);
    open(searchArgs());
    // The third argument lists the hashtags to remove and the fourth those to add, as the expected
    // body shows.
    ASSERT_TRUE(addAndWait(SetListFileHashtagsEvent{u"f-2"_s, 1, {}, {u"h-1"_s}}));
    EXPECT_EQ(lastCall(), R"(PUT property/property_hashtag/f-2 {"hashtag_add":["h-1"],"hashtag_remove":[]})");
    EXPECT_EQ(state().toast->text, text("برچسب های فایل با موفقیت ویرایش شد."));
    EXPECT_EQ(state().files[1].file().hashtags, QStringList{text("h-1")});
    clock.advance(FileListBloc::kHashtagToastMs - 16);
    EXPECT_TRUE(state().toast);
    clock.advance(16);
    EXPECT_FALSE(state().toast);

    // Success is reported through showMessage and not through a toast, so the wait is for the
    // message and not for a state.
    bloc->add(SendFilesToColleaguesEvent{{u"f-1"_s}, {u"a-reza"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownMessages.isEmpty(); }, 10000));
    EXPECT_EQ(lastCall(), R"(POST property/send/ {"property_ids":["f-1"],"receivers":["a-reza"]})");
    EXPECT_EQ(shownMessages, QStringList{text("ارسال فایل با موفقیت انجام شد.")});

    // The choice is written to the stored template and so outlasts this list. That is why it is
    // read back from the store here.
    bloc->add(CardLayoutToggled{});
    EXPECT_TRUE(ServiceLocator::get<SettingsStore>(hub())->getById<FileItemTemplate>(look->id)->isRow);
    width->width = 1000;
    EXPECT_EQ(bloc->gridMetrics(true).columnCount, 1) << "rows in a search list";
    EXPECT_EQ(bloc->gridMetrics(false).columnCount, 5) << "cards elsewhere";
}

// ---- reloads, modes and sorting

TEST_F(FileListBlocTest, ModesReplaceEachOtherAndBuildTheirTitles)
{
    // Between them the files cover pinned, binned, both at once, private and plain, so each mode
    // has something to show and something to leave out.
    addServerFile(text("f-pin"), 1, 50, [](File &f) { f.pin = QStringList{text("u-aftab")}; });
    addServerFile(text("f-bin"), 1, 50, [](File &f) { f.recycleBin = true; });
    addServerFile(text("f-pin-bin"), 1, 50, [](File &f) {
        f.pin = QStringList{text("u-aftab")};
        f.recycleBin = true;
    });
    addServerFile(text("f-mine"), 1, 50, [this](File &f) {
        f.isPrivate = true;
        f.agent.setTargetId(agent.id);
    });
    addServerFile(text("f-plain"), 1, 50);
    open(binderArgs(addBinder("b-1", 1, 50, "[]").id));
    clock.advance(FileListBloc::kScrollRestoreDelayMs);

    struct Step {
        const char *name;
        std::function<void(FileListBloc &)> send;
        FileListStatus status;
        const char *title;
        QStringList files;
    };
    // The steps run on one list, each from the mode the step before left. Switching the bin off
    // therefore leads to the normal list and not back to the pinned one, and f-pin-bin stays out
    // of pinned mode because it is in the bin.
    const Step steps[] = {
        {"pinned", [](FileListBloc &b) { b.add(PinModeToggled{true}); }, FileListStatus::pinMode,
         "فایل های سنجاق شده دراونل فروش", {text("f-pin")}},
        {"the bin inside pinned mode shows the whole bin", [](FileListBloc &b) { b.add(BinModeToggled{true}); },
         FileListStatus::binMode, "سطل آشغال دراونل فروش", {text("f-bin"), text("f-pin-bin")}},
        {"bin off", [](FileListBloc &b) { b.add(BinModeToggled{false}); }, FileListStatus::normal, "دراونل فروش",
         {text("f-pin"), text("f-mine"), text("f-plain")}},
        {"an agent's private files", [this](FileListBloc &b) { b.add(PrivateModeToggled{true, agent.id}); },
         FileListStatus::isPrivateMode, "فایلهای شخصی دراونل فروش", {text("f-mine")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.send(*bloc);
        EXPECT_EQ(state().status, step.status);
        EXPECT_EQ(state().title, text(step.title));
        EXPECT_EQ(shown(), step.files);
        // A new mode reads from the first page again and, unlike a next page, is shown with the
        // transition.
        EXPECT_EQ(state().page, 1);
        EXPECT_TRUE(state().animateOnChange);
    }
}

TEST_F(FileListBlocTest, TheLabelBarFiltersByLabelAndClosingItReloads)
{
    addServerFile(text("l-3"), 1, 50, [](File &f) { f.label = 3; });
    addServerFile(text("l-5"), 1, 50, [](File &f) { f.label = 5; });
    addServerFile(text("l-none"), 1, 50);
    open(searchArgs());
    // Holding a copy keeps the old controller alive, so the new one cannot get the same address
    // and the comparison at the end is meaningful.
    const auto before = state().scrollController;
    bloc->add(LabelBarToggled{true});
    EXPECT_EQ(shown().size(), 3) << "opening keeps the files";
    EXPECT_TRUE(state().labelBarOpen);
    EXPECT_EQ(state().optionsIcon, u"dotsHorizontalCircleOutline"_s);
    // Choosing a label reads the list anew; only opening the bar leaves it alone.
    bloc->add(LabelFilterSelected{5});
    EXPECT_EQ(shown(), QStringList{text("l-5")});
    bloc->add(LabelFilterSelected{3});
    EXPECT_EQ(shown(), (QStringList{text("l-3"), text("l-none")})) << "label 3 is also the files without a label";
    EXPECT_EQ(state().labelCode, 3);
    // Closing forgets the chosen label, reads all files again and starts with a fresh scroll
    // controller.
    bloc->add(LabelBarToggled{false});
    EXPECT_EQ(shown().size(), 3);
    EXPECT_FALSE(state().labelCode);
    EXPECT_NE(state().scrollController, before);

    // A next page with the bar open and no label chosen yet is the unlabelled list.
    records.clear();
    // Odd numbers get label 5 and even ones 0, so 75 of each. Only the server's records were
    // cleared: l-3, l-5 and l-none are still in the store, and the list holds 150 + 3 files, 100
    // on the first page and 53 on the next.
    addMany(1, 150, 1, 50, [](File &f, int i) { f.label = i % 2 ? 5 : 0; });
    open(searchArgs());
    bloc->add(LabelBarToggled{true});
    bloc->add(NextPageRequested{});
    EXPECT_EQ(state().files.size(), 153u);
}

TEST_F(FileListBlocTest, QuickSearchAndItsBar)
{
    addServerFile(text("f-1"), 1, 50, [](File &f) { f.address = text("خیابان ولیعصر"); });
    addServerFile(text("f-2"), 1, 50, [](File &f) { f.address = text("میدان تجریش"); });
    open(searchArgs());
    bloc->add(SearchBarToggled{true});
    EXPECT_TRUE(state().searchBarOpen);
    ASSERT_TRUE(state().searchController);
    // The text is typed into the state's own controller. QuickSearchSubmitted carries none, so the
    // bloc has to take it from there.
    state().searchController->setText(text("ولیعصر"));
    bloc->add(QuickSearchSubmitted{});
    EXPECT_EQ(shown(), QStringList{text("f-1")});
    EXPECT_EQ(state().keyword, text("ولیعصر"));
    // Closing undoes the search completely: the keyword, the text in the controller and the
    // narrowed list.
    bloc->add(SearchBarToggled{false});
    EXPECT_EQ(shown().size(), 2);
    EXPECT_FALSE(state().keyword);
    EXPECT_TRUE(state().searchController->text().isEmpty());
}

TEST_F(FileListBlocTest, RemovingTheLastFilterCountsEveryFileOfTheTradeAndType)
{
    // Just f-1 has label 5, so the filter shows one file. f-shop has the same trade but type 51
    // and must not be counted in the title later.
    addMany(1, 3, 1, 50, [](File &f, int i) { f.label = i == 1 ? 5 : 0; });
    addServerFile(text("f-shop"), 1, 51);
    FileListArgs args = filteredArgs(1);
    args.filters = {FilterCriterion::make(u"label"_s, u"5"_s)};
    open(args);
    EXPECT_EQ(shown(), QStringList{text("f-1")});
    // There is one filter, at index 0. Index 5 must be ignored and not reach past the end of the
    // list.
    bloc->add(FilterRemoved{5});
    EXPECT_EQ(shown(), QStringList{text("f-1")}) << "an index past the end removes nothing";
    bloc->add(FilterRemoved{0});
    EXPECT_EQ(state().title, text("تعداد 3 فایل پیدا شد"));
    EXPECT_EQ(shown().size(), 3);
    EXPECT_TRUE(state().filters.empty());
}

TEST_F(FileListBlocTest, SortingABinderListStoresTheOrderAndResetsItsScroll)
{
    addMany(1, 3, 1, 50);
    const Dravonel binder = addBinder("b-1", 1, 50, "[]");
    // A position of 900 belongs to the old order. After a sort it would point at other files, so
    // it has to be set back to 0.
    repo<BinderRepository>()->saveScrollPosition(binder.id, 900);
    open(binderArgs(binder.id));
    clock.advance(FileListBloc::kScrollRestoreDelayMs);
    bloc->add(SortChanged{u"code.auto"_s, u"desc"_s});
    // The codes are 101 to 103 in the order of adding, so descending by code turns the list round.
    EXPECT_EQ(shown(), (QStringList{text("f-3"), text("f-2"), text("f-1")}));
    // Read from the store again, as binder is a copy made before the sort.
    const auto stored = repo<BinderRepository>()->getById<Dravonel>(binder.id);
    EXPECT_EQ(stored->orderField, u"code.auto"_s);
    EXPECT_EQ(stored->orderType, u"desc"_s);
    const auto scroll = repo<BinderRepository>()->box<ScrollPosition>().getAll();
    // The existing row must be updated; a second row for the same binder would fail here.
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0].position, 0);
}

TEST_F(FileListBlocTest, ARestrictedListReadsThroughTheVisibleBindersOnEveryReload)
{
    addMany(1, 2, 1, 50);
    addMany(3, 2, 2, 50);
    // These two carry the searched address but have type 51, so a search in the type 50 list must
    // not bring them in.
    addMany(5, 2, 1, 51, [](File &f, int) { f.address = text("ولیعصر"); });
    // A partnership apartment: only a binder the agent does not see holds it.
    addServerFile(text("f-hidden"), 3, 50, [](File &f) {
        f.address = text("ولیعصر");
        f.label = 4;
    });
    addBinder("b-sale", 1, 50, R"(["a-reza"])");
    addBinder("b-rent", 2, 50, R"(["a-reza"])");
    addBinder("b-hidden", 3, 50, "[]");
    addShelf("s-1", R"(["a-reza"])", R"(["b-sale","b-rent","b-hidden"])");
    signIn(agent);
    hub().reloadCurrentUser();
    // A trade of -1 asks for every trade, which gives the sale and rent apartments together.
    // f-hidden has the right type too, but the binder holding it is closed to the agent.
    open(searchArgs(-1, 50));
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-2"), text("f-3"), text("f-4")}));

    struct Step {
        const char *name;
        std::function<void(FileListBloc &)> send;
        QStringList files;
    };
    // Each step goes through a different way of reloading, one after another on the same list.
    // Where f-hidden alone would satisfy the step, as with label 4, the right answer is an empty
    // list.
    const Step steps[] = {
        {"a sort over every trade", [](FileListBloc &b) { b.add(SortChanged{u"code.auto"_s, u"asc"_s}); },
         {text("f-1"), text("f-2"), text("f-3"), text("f-4")}},
        {"the label of the hidden file", [](FileListBloc &b) { b.add(LabelFilterSelected{4}); }, {}},
        {"a quick search", [](FileListBloc &b) {
             b.state().searchController->setText(text("ولیعصر"));
             b.add(QuickSearchSubmitted{});
         }, {}},
        {"closing the search bar", [](FileListBloc &b) { b.add(SearchBarToggled{false}); },
         {text("f-1"), text("f-2"), text("f-3"), text("f-4")}},
        {"the pinned mode", [](FileListBloc &b) { b.add(PinModeToggled{true}); }, {}},
        {"a trade", [](FileListBloc &b) { b.add(TradeTypeSelected{2}); }, {text("f-3"), text("f-4")}},
    };
    // Opened before the loop, because the quick search step writes into the controller that
    // opening creates.
    bloc->add(SearchBarToggled{true});
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.send(*bloc);
        EXPECT_EQ(shown(), step.files);
        EXPECT_FALSE(shown().contains(u"f-hidden"_s));
    }
    EXPECT_FALSE(state().hasMore) << "the trade's own page says so";

    // A file created elsewhere that only a hidden binder holds is not put in.
    publishOnBus("property_notify", {{u"type"_s, u"create"_s}, {u"id"_s, u"f-hidden"_s}});
    EXPECT_FALSE(shown().contains(u"f-hidden"_s));
}

// ---- realtime

TEST_F(FileListBlocTest, TheAgencysChangesReachTheOpenList)
{
    addMany(1, 3, 1, 50);
    const Dravonel binder = addBinder("b-1", 1, 50, R"(["a-reza"])");
    open(binderArgs(binder.id));
    clock.advance(FileListBloc::kScrollRestoreDelayMs);

    // Archived on another device: the store has it already, the list drops it.
    File archived = *stored(u"f-2"_s);
    // Only the store is changed, and the list learns of it through the bus. Trade 9 no longer fits
    // this binder of trade 1.
    archived.tradeType = 9;
    archived.recycleBin = false;
    repo<FileRepository>()->put(archived);
    File binned = *stored(u"f-3"_s);
    // f-3 is put into the bin as well, but the batch below does not name it. It therefore stays in
    // the list for now, while the bin count, read from the store, already includes it.
    binned.recycleBin = true;
    repo<FileRepository>()->put(binned);
    bloc->add(SelectFileEvent{0, u"f-1"_s});
    ASSERT_TRUE(state().selectionMode);
    publishOnBus("property_notify", {{u"type"_s, u"action"_s}, {u"key"_s, u"trade_ref"_s},
                                     {u"action"_s, QVariantList{QVariantMap{{u"file_id"_s, u"f-2"_s}}}}});
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-3")}));
    EXPECT_EQ(state().binCount, 1) << "the bin is counted again";
    EXPECT_FALSE(state().selectionMode) << "a batch ends selection";

    // A notice without its batch or its file is no change.
    bloc->add(SelectFileEvent{0, u"f-1"_s});
    // Three notices must pass without a state: an action with no batch, an edit with no file id
    // and a notice of type "seen", although that one names a file in the list.
    const int states = published;
    publishOnBus("property_notify", {{u"type"_s, u"action"_s}, {u"key"_s, u"label"_s}, {u"action"_s, QVariant()}});
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, QVariant()}});
    publishOnBus("property_notify", {{u"type"_s, u"seen"_s}, {u"id"_s, u"f-1"_s}});
    EXPECT_EQ(published, states);
    EXPECT_TRUE(state().selectionMode);

    // A batch of files none of which is shown still ends selection.
    publishOnBus("property_notify", {{u"type"_s, u"action"_s}, {u"key"_s, u"label"_s},
                                     {u"action"_s, QVariantList{QVariantMap{{u"file_id"_s, u"f-x"_s}}}}});
    EXPECT_FALSE(state().selectionMode);

    // Edited: still matching is replaced in place, no longer matching leaves.
    File edited = *stored(u"f-1"_s);
    edited.address = text("نشانی تازه");
    repo<FileRepository>()->put(edited);
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"f-1"_s}});
    EXPECT_EQ(state().files[0].file().address, text("نشانی تازه"));
    // f-3 has been in the bin since the start of this test. Now that a notice names it, it is
    // checked against the list again and leaves.
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"f-3"_s}});
    EXPECT_EQ(shown(), QStringList{text("f-1")}) << "the last entry left";

    // Created: first when it matches, not at all otherwise.
    addServerFile(text("f-new"), 1, 50);
    // Trade 2 does not belong to this binder, so its notice must change nothing, although type 50
    // does fit.
    addServerFile(text("f-rent"), 2, 50);
    publishOnBus("property_notify", {{u"type"_s, u"create"_s}, {u"id"_s, u"f-rent"_s}});
    publishOnBus("property_notify", {{u"type"_s, u"create"_s}, {u"id"_s, u"f-new"_s}});
    // By date f-new, with code 104, would come behind f-1. A created file goes to the front
    // regardless of the sort.
    EXPECT_EQ(shown(), (QStringList{text("f-new"), text("f-1")}));

    // Removed from the store: the entry goes instead of staying stale.
    repo<FileRepository>()->removeByServerId(text("f-new"));
    // This event has its own payload key, fileId, where property_notify uses id.
    publishOnBus("activity_notify", {{u"type"_s, u"create"_s}, {u"fileId"_s, u"f-new"_s}});
    EXPECT_EQ(shown(), QStringList{text("f-1")});
    repo<FileRepository>()->removeByServerId(text("f-1"));
    publishOnBus("property_notify", {{u"type"_s, u"action"_s}, {u"key"_s, u"label"_s},
                                     {u"action"_s, QVariantList{QVariantMap{{u"file_id"_s, u"f-1"_s}}}}});
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FileListBlocTest, TheRefreshKeepsTheListsChosenLabelAndPrivateMode)
{
    addServerFile(text("f-1"), 1, 50, [](File &f) { f.label = 5; });
    addServerFile(text("f-2"), 1, 50, [this](File &f) {
        f.isPrivate = true;
        f.agent.setTargetId(agent.id);
    });
    open(searchArgs());
    bloc->add(LabelBarToggled{true});
    bloc->add(LabelFilterSelected{5});
    ASSERT_EQ(shown(), QStringList{text("f-1")});
    // Changed in the store first, since the notice carries nothing but the id and the bloc reads
    // the file from there.
    File relabelled = *stored(u"f-1"_s);
    relabelled.label = 2;
    repo<FileRepository>()->put(relabelled);
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"f-1"_s}});
    EXPECT_TRUE(shown().isEmpty()) << "a file that lost the chosen label leaves";

    bloc->add(LabelBarToggled{false});
    bloc->add(PrivateModeToggled{true, agent.id});
    ASSERT_EQ(shown(), QStringList{text("f-2")});
    // f-1 fits the trade and type but is not a private file of the agent, so the mode in force
    // must be part of the check.
    publishOnBus("property_notify", {{u"type"_s, u"create"_s}, {u"id"_s, u"f-1"_s}});
    EXPECT_EQ(shown(), QStringList{text("f-2")}) << "a new file that is not the agent's private one stays out";
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"f-2"_s}});
    EXPECT_EQ(shown(), QStringList{text("f-2")});
    EXPECT_EQ(state().title, text("تعداد 1 فایل پیدا شد")) << "a search list counts what it shows";
}

TEST_F(FileListBlocTest, AnEditedBinderClosesItsPageForAnAgentWhoLostAccess)
{
    // Adding the same binder again in the loop keeps its local id, which is why this one copy
    // serves all three cases.
    const Dravonel binder = addBinder("b-1", 1, 50, R"(["a-reza"])");
    struct Case {
        const char *name;
        User *user;
        const char *access;
        FileListStatus status;
    };
    const Case cases[] = {
        {"an agent still on the list", &agent, R"(["a-reza"])", FileListStatus::normal},
        {"an agent taken off", &agent, "[]", FileListStatus::close},
        {"a vice-manager", &viceManager, "[]", FileListStatus::normal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        hub().reloadCurrentUser();
        // Gives access back before the list opens, because the round before may have taken it away
        // in the store.
        addBinder("b-1", 1, 50, R"(["a-reza"])");
        open(binderArgs(binder.id));
        clock.advance(FileListBloc::kScrollRestoreDelayMs);
        // The colour changes from 3 to 5 together with the access, so the swatch checked below
        // proves that the binder was read again and not merely left open.
        repo<BinderRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":"b-1","trade_ref":1,"property_ref":50,"color":5,"access":)") + c.access + "}"));
        publishOnBus("dravonel_notify", {{u"type"_s, u"agent_access"_s}, {u"id"_s, u"b-1"_s}});
        // Only the agent who was taken off is sent away. The vice-manager is not on the list
        // either, yet keeps the page.
        EXPECT_EQ(state().status, c.status);
        if (c.status == FileListStatus::normal) {
            EXPECT_EQ(state().actionBarSwatch, swatchForColorCode(5));
        }
    }
    // Another binder's notice is not this page's.
    publishOnBus("dravonel_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"b-other"_s}});
    EXPECT_EQ(state().status, FileListStatus::normal);
}

TEST_F(FileListBlocTest, ClosingDropsTheSubscriptionsAndTwoListsHaveTheirOwn)
{
    addMany(1, 2, 1, 50);
    const Dravonel binder = addBinder("b-1", 1, 50, "[]");
    open(binderArgs(binder.id));
    // Copied now, since it is needed after the bloc has closed.
    const QString key = bloc->ownerKey();
    EXPECT_TRUE(key.startsWith(u"file_list_page_"_s));
    // One callback for each of the three events this list follows: property_notify,
    // activity_notify and dravonel_notify.
    EXPECT_EQ(bus.callbacksOf(key).size(), 3);
    EXPECT_TRUE(bus.hasEvent(u"dravonel_notify"_s));
    // close() is a coroutine, so the test runs until it is finished before looking at the bus.
    QCoro::waitFor(bloc->close());
    EXPECT_FALSE(bus.hasOwner(key));
    EXPECT_FALSE(bus.hasEvent(u"property_notify"_s));
    // Nothing is checked afterwards; the point is that a notice after closing finds no callback to
    // run.
    publishOnBus("property_notify", {{u"type"_s, u"edit"_s}, {u"id"_s, u"f-1"_s}});
}

TEST_F(FileListBlocTest, ATradeChangeReadsWhetherMorePagesFollow)
{
    addMany(1, 150, 1, 50);
    addMany(151, 30, 2, 50);
    open(filteredArgs(1));
    ASSERT_TRUE(state().hasMore);
    struct Step {
        qint64 trade;
        qsizetype files;
        bool hasMore;
    };
    // Trade 2 has 30 files, a short page with nothing after it. All trades make 150 + 30 = 180, so
    // more follow after 100, and the same goes for the 150 of trade 1. Going from false back to
    // true shows that hasMore is read anew.
    const Step steps[] = {{2, 30, false}, {-1, 100, true}, {1, 100, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.trade);
        bloc->add(TradeTypeSelected{step.trade});
        EXPECT_EQ(qsizetype(state().files.size()), step.files);
        EXPECT_EQ(state().hasMore, step.hasMore);
        EXPECT_EQ(state().tradeType, step.trade);
        EXPECT_TRUE(state().tabs[0].selected);
    }
    const int states = published;
    bloc->add(TradeTypeSelected{1});
    EXPECT_EQ(published, states) << "the current trade again does nothing";
    // The paging must start from the list of the last trade chosen, giving 100 + 50.
    bloc->add(NextPageRequested{});
    EXPECT_EQ(state().files.size(), 150u);
}

TEST_F(FileListBlocTest, AFileTakenOffTheChannelLeavesItsListWithoutAToast)
{
    addMany(1, 2, 1, 50, [](File &f, int) { f.adStatus = AdStatus::published; });
    FileListArgs args;
    args.channelPage = true;
    args.tradeType = 1;
    open(args);
    ASSERT_EQ(state().pageType, FileListPageType::channel);
    // In this list the advert status is what admits a file, so f-1 leaves. In a binder list the
    // same action keeps it.
    ASSERT_TRUE(addAndWait(FileActionEvent{{u"status.ad"_s, u"f-1"_s, false}}));
    EXPECT_EQ(lastCall(), R"(PUT channel/property_remove {"channel_id":"ch-1","property_id":"f-1"})");
    EXPECT_EQ(shown(), QStringList{text("f-2")});
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(stored(u"f-1"_s)->adStatus, AdStatus::unpublished);
}

TEST_F(FileListBlocTest, ADraftIsDeletedHereAndAnEditedFileIsReadAgain)
{
    addMany(1, 2, 1, 50);
    // Added with addFile() and so without a server id. It is also not among the records, as a
    // draft exists only on this device.
    const File draft = addFile(1, 50, [](File &f) {
        f.draft = true;
        f.date = 1800000000000;
    });
    FileListArgs drafts = filteredArgs(1);
    drafts.filters = {FilterCriterion::make(u"draft"_s, u"true"_s)};
    open(drafts);
    ASSERT_EQ(state().tabs[0].count, 1);
    ASSERT_EQ(state().files.size(), 1u);
    // A draft has no server id to name, so the event carries the whole view. The deletion is done
    // in the store, and the result is there as soon as add() returns.
    bloc->add(DeleteFileEvent{state().files[0]});
    EXPECT_FALSE(repo<FileRepository>()->getById<File>(draft.id));
    EXPECT_TRUE(state().files.empty());
    EXPECT_EQ(state().tabs[0].count, 0) << "the draft's tab counts one less";

    open(filteredArgs(1));

    File edited = *stored(u"f-2"_s);
    edited.address = text("نشانی تازه");
    repo<FileRepository>()->put(edited);
    bloc->add(ReloadFileEvent{u"f-2"_s});
    EXPECT_EQ(state().files[1].file().address, text("نشانی تازه"));

    // A binder list reads all its shown pages again, in the binder's order.
    const Dravonel binder = addBinder("b-1", 1, 50, "[]");
    open(binderArgs(binder.id));
    clock.advance(FileListBloc::kScrollRestoreDelayMs);
    // Older than f-1, so f-2 keeps its second place and neither reload changes the order.
    edited.date = 1600000000000;
    repo<FileRepository>()->put(edited);
    bloc->add(ReloadFileEvent{u"f-1"_s});
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-2")}));
    bloc->add(ReloadFileEvent{u"f-2"_s});
    EXPECT_EQ(shown(), (QStringList{text("f-1"), text("f-2")}));
    // Now newer than f-1, whose date is 1699999999999, so reading the list again has to bring f-2
    // to the front.
    edited.date = 1800000000000;
    repo<FileRepository>()->put(edited);
    bloc->add(ReloadFileEvent{u"f-2"_s});
    EXPECT_EQ(shown(), (QStringList{text("f-2"), text("f-1")})) << "read again in the binder's order";
}

TEST_F(FileListBlocTest, AnActionAnsweredAfterANextPageKeepsThatPage)
{
    addMany(1, 150, 1, 50);
    open(searchArgs());
    // Not awaited: the answer can arrive only when the event loop runs, which is first at the
    // qWaitFor() below. The next page is therefore in the list before the action is answered.
    bloc->add(FileActionEvent{{u"bin"_s, u"f-1"_s, true}});
    // The page scrolls on while the server has not answered yet.
    bloc->add(NextPageRequested{});
    ASSERT_EQ(state().files.size(), 150u);
    // Waits for the toast and not for a number of states, since the next page has published one of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().toast.has_value(); }, 10000));
    // The file must be taken out of the list as it is now. Working from the list at the time of
    // the request would leave 99 files and lose the second page.
    EXPECT_EQ(state().files.size(), 149u);
    EXPECT_FALSE(shown().contains(u"f-1"_s));
    EXPECT_EQ(state().page, 2);
    clock.advance(FileListBloc::kActionToastMs);
    EXPECT_EQ(state().files.size(), 149u);
    EXPECT_FALSE(state().toast);
}
