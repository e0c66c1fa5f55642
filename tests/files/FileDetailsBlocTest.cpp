/*
 * Exercises the file details pager against a real store and a local server: which files it loads
 * for given list arguments, what each action sends, and what the page is told afterwards. Files go
 * into the store and into a list of server records; open seeds the server with those records,
 * makes a fresh bloc and starts it. Tests then add events and watch the count of published states,
 * the requests the server received, and the toasts or messages for the user. Timed behaviour is
 * driven by the test clock, while network answers are awaited in real time.
 */
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "TestClock.h"

#include "common/routing/PageNavigator.h"
#include "files/details/FileDetailsActions.h"
#include "files/details/FileDetailsBloc.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileListQuery.h"
#include "store/entities/MatchTag.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <qcoro/qcorosignal.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>
#include <memory>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// A navigator whose one page is the send-to-colleagues page: it takes the result
// callback when it opens and answers with what the test gives it.
class ColleaguesStub : public QWidget, public PageNavigator {
    Q_OBJECT
public:
    // Notes the location, takes over the waiting result callback and then sleeps until closed is
    // emitted. The returned value is empty: an answer travels through the callback, not through
    // this task.
    QCoro::Task<QVariant> push(QString location) override
    {
        locations.append(location);
        page = takePendingRouteResult();
        co_await qCoro(this, &ColleaguesStub::closed);
        co_return QVariant();
    }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override { co_return true; }
    void goBack(const QVariant & = QVariant()) override { Q_EMIT closed(); }
    void answer(const QVariant &value)
    {
        // The answer comes before the closing, as the callback belongs to a page still open.
        // Handling the pending events afterwards lets the suspended push, and whatever awaits it,
        // run on before the test continues.
        if (page)
            (*page)(value);
        goBack();
        QCoreApplication::processEvents();
    }
    QStringList locations;
    std::optional<PendingRouteResult> page;
Q_SIGNALS:
    void closed();
};

class AlwaysJoined : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The agency "u-aftab" with its owner signed in, its files in the store and on the
// local server.
class FileDetailsBlocTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Set up before the users with tokens are saved, and removed again at the end, because the
        // installation is global rather than part of this object.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        makeAgency();
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        agent.accessToken = text("tok-2");
        agent.refreshToken = text("ref-2");
        repo<UserRepository>()->save(agent);
        signIn(owner);
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
    }
    void TearDown() override
    {
        // The bloc was given a reference to the session, and the session the server's address, so
        // they go in that order.
        bloc.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // A stored file f-<n> with that trade and type, also on the server; newer for a
    // smaller n.
    File addServerFile(int n, qint64 trade, qint64 type, const std::function<void(File &)> &change = {})
    {
        const QString id = u"f-"_s + QString::number(n);
        const File file = addFile(trade, type, [&](File &f) {
            f.serverId = id;
            f.autoCode = 1000 + n;
            // One millisecond less for each higher n: f-1 gets 1699999999999 and f-2
            // 1699999999998, so newest first is also the order of n.
            f.date = 1700000000000 - n;
            if (change)
                change(f);
        });
        // The server's record is built from the arguments, not from the changed file, so what
        // change does stays in the store, except for the code, which is read back from it.
        json::object record{{"trade_ref", trade}, {"type", type}, {"code", {{"auto", file.autoCode}}},
                            {"user_ref", "u-aftab"}};
        record["_id"] = id.toStdString();
        // Reaches the server at the next open, which seeds all records gathered so far.
        records.push_back(record);
        return file;
    }
    void addMany(int from, int count, qint64 trade, qint64 type)
    {
        for (int n = from; n < from + count; ++n)
            addServerFile(n, trade, type);
    }
    void addBinder(const char *id, qint64 trade, qint64 type)
    {
        // Binder and shelf both name a-reza, the agent account, in their access lists; the agent's
        // filtered lists depend on them.
        repo<BinderRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":")") + id + R"(","trade_ref":)" + std::to_string(trade) + R"(,"property_ref":)"
            + std::to_string(type) + R"(,"color":3,"access":["a-reza"]})"));
    }
    void addShelf(const char *binders)
    {
        repo<ShelfRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":"s-1","name":"کمد","type":1,"access":["a-reza"],"dravonel":)") + binders + "}"));
    }

    FileDetailsBloc &open(const QString &params)
    {
        json::object seed;
        seed["accounts"] = json::parse(R"([{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"a-reza","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}])");
        seed["data"] = json::object{{"property", records}, {"hashtag", hashtags}};
        EXPECT_TRUE(server.seed(seed));
        bloc = std::make_unique<FileDetailsBloc>(FileDetailsServices{
            hub(), *session, {}, [this](const QString &message) { toasts.append(message); }});
        // The connection hangs on the bloc itself, so it ends when open replaces it. The counter
        // is not reset, so tests compare it with an earlier value.
        QObject::connect(bloc.get(), &BlocBase::changed, bloc.get(), [this] { ++published; });
        // The tests read the state right after open, which counts on the list being loaded from
        // the store before add returns.
        bloc->add(FileDetailsStarted{params});
        return *bloc;
    }
    FileDetailsBloc &open(const FileListQuery &query) { return open(query.jsonText()); }
    const FileDetailsState &state() const { return bloc->state(); }
    QStringList shown() const
    {
        QStringList ids;
        for (const FileViewModel &view : state().files)
            ids.append(view.file().serverId.value_or(QString()));
        return ids;
    }
    template <class Event>
    bool addAndWait(Event event, int states = 1)
    {
        // Taken before the event goes in, because an event may publish before add returns and
        // counting afterwards would miss it. If too few states come within ten seconds the result
        // is false.
        const int before = published;
        bloc->add(std::move(event));
        return QTest::qWaitFor([&] { return published >= before + states; }, 10000);
    }
    // The requests on property/ paths, "METHOD path body" each.
    QStringList calls() const
    {
        QStringList out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            if (path.rfind("property/", 0) == 0)
                out.append(QString::fromStdString(std::string(request.at("method").as_string()) + " " + path + " "
                                                  + json::serialize(request.at("body"))));
        }
        return out;
    }
    bool waitForCalls(qsizetype count)
    {
        return QTest::qWaitFor([&] { return calls().size() >= count; }, 10000);
    }
    std::optional<File> stored(const char *id) { return repo<FileRepository>()->findByServerId(text(id)); }

    TestClock clock;
    LocalServer server;
    AlwaysJoined channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<FileDetailsBloc> bloc;
    json::array records;
    json::array hashtags;
    int published = 0;
    QStringList toasts;
    // What the API client told the user.
    QStringList messages;
};

QStringList ids(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out.append(u"f-"_s + QString::number(n));
    return out;
}

} // namespace

// ---- loading

TEST_F(FileDetailsBlocTest, TheArgumentsChooseThePagesAndTheFirstFile)
{
    // Trade 1 fills two pages of 100 and half a third, and trade 2 has three files, few enough for
    // one page.
    addMany(1, 250, 1, 50);
    addMany(251, 3, 2, 50);
    const qint64 file230 = stored("f-230")->id;
    const qint64 rent = stored("f-252")->id;

    struct Case {
        const char *name;
        std::function<void(FileListQuery &)> change;
        QStringList files;
        int index;
    };
    // With three pages f-230 is loaded and sits at 229; with one page the list ends at f-100, so
    // it is missing and the index falls back to 0. In the code case, codes 1251 to 1253 rising
    // give the same order as dates falling.
    const Case cases[] = {
        {"one file alone, whatever the pages say",
         [&](FileListQuery &q) { q.fileId = rent; q.page = 3; q.tradeType = 1; },
         {text("f-252")}, 0},
        {"a file id the store does not hold", [](FileListQuery &q) { q.fileId = 99999; }, {}, 0},
        {"three pages in the list's order, opened on the file of the third",
         [&](FileListQuery &q) { q.page = 3; q.currentId = file230; }, ids(1, 250), 229},
        {"one page", [&](FileListQuery &q) { q.currentId = file230; }, ids(1, 100), 0},
        {"a current file that was not loaded opens the first page",
         [&](FileListQuery &q) { q.currentId = 123456; q.tradeType = 2; }, ids(251, 253), 0},
        {"oldest first by the code",
         [](FileListQuery &q) { q.tradeType = 2; q.orderField = text("code.auto"); q.orderType = text("asc"); },
         ids(251, 253), 0},
        {"a page count far beyond the files ends with them",
         [](FileListQuery &q) { q.page = 1000000000; q.tradeType = 2; }, ids(251, 253), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileListQuery query;
        query.tradeType = 1;
        query.propertyType = 50;
        query.pageType = FileListPageType::dravonel;
        query.dravonelName = text("فروش ونک");
        query.dravonelColor = text("7");
        // Applied after the shared values, so a case can replace the trade and the rest stays.
        c.change(query);
        open(query);
        ASSERT_EQ(state().status, FileDetailsStatus::normal);
        EXPECT_EQ(shown(), c.files);
        EXPECT_EQ(state().index, c.index);
        EXPECT_EQ(state().pageType, FileListPageType::dravonel);
        EXPECT_EQ(state().binderName, text("فروش ونک"));
        EXPECT_EQ(state().binderColor, text("7"));
        ASSERT_TRUE(state().accessRights);
        EXPECT_TRUE(state().accessRights->isMainAccount());
    }
    // Nothing was asked of the server for the list itself.
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(FileDetailsBlocTest, ArgumentsThatCannotBeReadLeaveThePagerEmpty)
{
    addMany(1, 2, 1, 50);
    // Unreadable means more than broken JSON: the array and the two objects parse, yet do not make
    // a query.
    for (const char *params : {"", "not json", "[1,2]", R"({"channel_page":false,"filters":[],"page":1})",
                               R"({"channel_page":false,"current_id":"1","filters":[],"page":1})"}) {
        SCOPED_TRACE(params);
        open(text(params));
        EXPECT_EQ(state().status, FileDetailsStatus::open);
        EXPECT_TRUE(state().files.empty());
        EXPECT_EQ(published, 0);
    }
}

TEST_F(FileDetailsBlocTest, AnAgentsFilteredListPagesOnlyThroughVisibleBinders)
{
    addMany(1, 3, 1, 50);   // sale apartments: in b-sale and b-sale-2 as well
    addMany(4, 2, 2, 50);   // rent apartments: b-rent
    addMany(6, 2, 1, 51);   // sale shops: no binder of the agent's
    addBinder("b-sale", 1, 50);
    addBinder("b-sale-2", 1, 50);
    addBinder("b-rent", 2, 50);
    addShelf(R"(["b-sale","b-sale-2","b-rent"])");

    struct Case {
        const char *name;
        User *user;
        FileListPageType kind;
        std::optional<qint64> trade;
        qint64 type;
        QStringList files;
    };
    // b-sale and b-sale-2 select the same three files, so their merge must drop repeats: f-1 to
    // f-3, not six entries. With no trade, b-rent adds f-4 and f-5, while the shops stay out
    // because the type is still 50.
    const Case cases[] = {
        {"the owner sees every file of the trade", &owner, FileListPageType::filtered, 1, 50, ids(1, 3)},
        {"the agent: each file of the sale binders once", &agent, FileListPageType::filtered, 1, 50, ids(1, 3)},
        {"the agent without a trade: every binder of the type", &agent, FileListPageType::search, std::nullopt,
         50, ids(1, 5)},
        {"the agent, a negative trade counts as none", &agent, FileListPageType::search, -1, 50, ids(1, 5)},
        {"the agent's shops: no binder, no file", &agent, FileListPageType::filtered, 1, 51, {}},
        {"a binder list is not limited", &agent, FileListPageType::dravonel, 1, 51, ids(6, 7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(*c.user);
        // The hub lives on from case to case, so it has to take up the newly signed-in user before
        // the pager works out the rights.
        hub().reloadCurrentUser();
        FileListQuery query;
        query.pageType = c.kind;
        query.tradeType = c.trade;
        query.propertyType = c.type;
        // Codes rise with n, so the files of several binders come out as f-1, f-2 and on,
        // whichever binder gave them.
        query.orderField = text("code.auto");
        query.orderType = text("asc");
        open(query);
        EXPECT_EQ(shown(), c.files);
    }
}

TEST_F(FileDetailsBlocTest, AMatchTabPagesOnlyThroughItsStatus)
{
    addMany(1, 4, 5, 50);  // requests matched against the offer o-1
    const auto tag = [&](const char *request, MatchTagType status) {
        MatchTag row;
        // A tag row links the two files by server id; the offer o-1 itself is not stored here, as
        // the rows are enough for the tabs.
        row.propertyFileId = text("o-1");
        row.requestFileId = text(request);
        row.propertyType = 50;
        row.tag = status;
        repo<FileRepository>()->put(row);
    };
    tag("f-1", MatchTagType::visited);
    tag("f-2", MatchTagType::notSuitable);
    tag("f-3", MatchTagType::visited);

    // Tab 2 takes the visited rows and tab 1 the unsuitable one; tab 3 matches no row. Tab 0
    // stands for the absence of a row, which leaves f-4.
    const std::pair<qint64, QStringList> cases[] = {
        {2, {text("f-1"), text("f-3")}},
        {1, {text("f-2")}},
        {3, {}},
        {0, {text("f-4")}},
    };
    for (const auto &[tab, files] : cases) {
        SCOPED_TRACE(tab);
        FileListQuery query;
        query.pageType = FileListPageType::match;
        query.tradeType = 5;
        query.propertyType = 50;
        query.matchTag = tab;
        query.matchFileId = text("o-1");
        query.currentId = stored("f-4")->id;
        open(query);
        EXPECT_EQ(shown(), files);
        // f-4 is on the untagged tab alone: elsewhere the pager opens on its first page.
        EXPECT_EQ(state().index, 0);
    }
}

TEST_F(FileDetailsBlocTest, MergedPagesKeepTheStoresOrderWithAbsentValuesAtTheStart)
{
    const auto view = [](qint64 id, std::optional<qint64> price, qint64 date) {
        File file;
        file.id = id;
        file.price1 = price;
        file.date = date;
        // Codes run against the ids, 9 for id 1 down to 6 for id 4, so sorting by code cannot be
        // mistaken for the input order.
        file.autoCode = 10 - id;
        return FileViewModel(file);
    };
    const std::vector<FileViewModel> views{view(1, 500, 30), view(2, std::nullopt, 10), view(3, 100, 20),
                                           view(4, std::nullopt, 40)};
    struct Case {
        std::optional<QString> field;
        std::optional<QString> order;
        std::vector<qint64> ids;
    };
    // An absent price counts as lower than any price: falling gives 500, 100, then the two
    // without, and rising puts those two first. By date the fall is 40, 30, 20, 10, hence ids 4,
    // 1, 3, 2.
    const Case cases[] = {
        {text("price.price_1"), text("desc"), {1, 3, 2, 4}},  // unpriced last, in id order
        {text("price.price_1"), text("asc"), {2, 4, 3, 1}},   // unpriced first
        {text("code.auto"), text("asc"), {4, 3, 2, 1}},
        {text("date.register"), text("desc"), {4, 1, 3, 2}},
        {std::nullopt, std::nullopt, {4, 1, 3, 2}},             // the store's default: newest first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.value_or(text("none")).toStdString() + " " + c.order.value_or(text("none")).toStdString());
        auto sorted = views;
        // The comparison is three-way, so below zero means before. Files 2 and 4 both lack a
        // price; if they compare equal, the stable sort keeps them as they came.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const FileViewModel &a, const FileViewModel &b) {
            return compareFileViewsBy(a, b, c.field, c.order) < 0;
        });
        std::vector<qint64> ids;
        for (const FileViewModel &v : sorted)
            ids.push_back(v.file().id);
        EXPECT_EQ(ids, c.ids);
    }
}

// ---- actions

TEST_F(FileDetailsBlocTest, RemovalsCloseThePagerAQuarterSecondAfterTheAnswer)
{
    addMany(1, 3, 1, 50);
    struct Case {
        const char *name;
        FileActionRequest request;
        const char *call;
        // The store's side of the answer: once it is there the wait has begun.
        std::function<bool(const std::optional<File> &)> applied;
    };
    const Case cases[] = {
        {"to the bin", {text("bin"), text("f-2"), true, std::nullopt},
         R"(PUT property/delete {"property_ids":["f-2"],"type":true})",
         [](const std::optional<File> &f) { return f && f->recycleBin; }},
        {"archived with its date", {text("archive"), text("f-2"), qint64(9), qint64(1710000000000)},
         R"(PUT property/archive {"property_ids":["f-2"],"trade_type":9,"date":1710000000000})",
         [](const std::optional<File> &f) { return f && f->tradeType == 9; }},
        // The card's menu asks with false; the file must go on the server too.
        {"deleted for ever", {text("delete"), text("f-2"), false, std::nullopt},
         R"(PUT property/die {"property_ids":["f-2"],"type":true})",
         [](const std::optional<File> &f) { return !f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(FileListQuery{});
        ASSERT_EQ(shown(), ids(1, 3));
        // Clears whatever earlier steps sent, so the comparison below can ask for exactly one
        // request.
        server.clearRequests();
        const int before = published;
        bloc->add(FileActionRequested{c.request, 1});
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.applied(stored("f-2")); }, 10000));
        EXPECT_EQ(calls(), QStringList{text(c.call)});
        // Stops 20 ms short of the delay and then steps 40 ms on, 20 past it, so both sides of the
        // limit are checked. The timer follows the test clock, so the network wait above does not
        // use up the delay.
        clock.advance(FileDetailsBloc::kRemovalDelayMs - 20);
        EXPECT_EQ(published, before);
        EXPECT_EQ(state().status, FileDetailsStatus::normal);
        clock.advance(40);
        EXPECT_EQ(published, before + 1);
        EXPECT_EQ(state().status, FileDetailsStatus::removed);
        ASSERT_TRUE(state().lastRemoval);
        EXPECT_EQ(state().lastRemoval->key, c.request.key);
        EXPECT_EQ(state().lastRemoval->fileId, text("f-2"));
        // The pager keeps its files: the page closes on the status.
        EXPECT_EQ(shown(), ids(1, 3));
        // The action altered or deleted f-2, so store and records are emptied and filled again;
        // the next open then seeds the server afresh too.
        records.clear();
        for (const File &file : repo<FileRepository>()->getAll<File>())
            repo<FileRepository>()->removeById<File>(file.id);
        addMany(1, 3, 1, 50);
    }
}

TEST_F(FileDetailsBlocTest, PinAndLabelRedrawTheFileInItsPlace)
{
    addMany(1, 3, 1, 50);
    open(FileListQuery{});
    const FileViewModel before = state().files[1];

    ASSERT_TRUE(addAndWait(FileActionRequested{{text("pin"), text("f-2"), true, std::nullopt}, 1}));
    EXPECT_EQ(calls(), QStringList{text(R"(PUT property/pin {"property_ids":["f-2"],"type":true})")});
    EXPECT_EQ(state().status, FileDetailsStatus::normal);
    EXPECT_FALSE(state().lastRemoval);
    EXPECT_TRUE(state().files[1].isPinnedBy(text("u-aftab")));
    // A fresh read, not the old object changed.
    EXPECT_FALSE(before.isPinnedBy(text("u-aftab")));

    server.clearRequests();
    ASSERT_TRUE(addAndWait(FileActionRequested{{text("label"), text("f-2"), qint64(4), std::nullopt}, 1}));
    // Labelling names a single property_id and sends the label number as type, unlike the pin's
    // list and flag.
    EXPECT_EQ(calls(), QStringList{text(R"(PUT property/label {"property_id":"f-2","type":4})")});
    EXPECT_EQ(state().files[1].file().label, 4);
    EXPECT_EQ(shown(), ids(1, 3));

    // Nothing more comes later: pinning closes nothing.
    const int after = published;
    // Well past the quarter second after which a removal would have closed the pager.
    clock.advance(1000);
    EXPECT_EQ(published, after);
    EXPECT_EQ(state().status, FileDetailsStatus::normal);
}

TEST_F(FileDetailsBlocTest, AFailedOrUnknownActionRedrawsTheSameFiles)
{
    addMany(1, 2, 1, 50);
    // f-3 is stored but the server does not hold it: the bin is refused.
    addFile(1, 50, [](File &f) {
        f.serverId = text("f-3");
        f.autoCode = 1003;
        // Older than the dates of f-1 and f-2, so f-3 comes last, at index 2.
        f.date = 1600000000000;
    });
    open(FileListQuery{});
    ASSERT_EQ(shown(), ids(1, 3));

    // The refusal is published as well: the card gets the same files back, and the user hears of
    // the failure through the one message from the API session.
    ASSERT_TRUE(addAndWait(FileActionRequested{{text("bin"), text("f-3"), true, std::nullopt}, 2}, 1));
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(messages.size(), 1);
    // If the refused bin had started the removal wait, it would run out here.
    clock.advance(1000);
    EXPECT_EQ(state().status, FileDetailsStatus::normal);
    EXPECT_FALSE(state().lastRemoval);
    EXPECT_EQ(shown(), ids(1, 3));
    EXPECT_FALSE(stored("f-3")->recycleBin);

    server.clearRequests();
    // A key the bloc does not handle sends nothing but still publishes once, which is what
    // addAndWait waits for.
    ASSERT_TRUE(addAndWait(FileActionRequested{{text("share"), text("f-1"), true, std::nullopt}, 0}));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(state().status, FileDetailsStatus::normal);
}

TEST_F(FileDetailsBlocTest, HashtagsAreSetOnTheServerAndTheFileIsReadAgain)
{
    addMany(1, 2, 1, 50);
    repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-1","title":"نوساز"})"));
    repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-2","title":"فوری"})"));
    open(FileListQuery{});

    // The chosen ids go out whole in hashtag_add, since the file had none before, and the file at
    // index 1 shows them after being read again.
    ASSERT_TRUE(addAndWait(SetFileHashtagsEvent{text("f-2"), 1, {}, {text("h-1"), text("h-2")}}));
    EXPECT_EQ(calls(), QStringList{text(
                           R"(PUT property/property_hashtag/f-2 {"hashtag_add":["h-1","h-2"],"hashtag_remove":[]})")});
    EXPECT_EQ(state().files[1].file().hashtags, (QStringList{text("h-1"), text("h-2")}));

    // An unchanged choice still asks the server, with two empty lists.
    server.clearRequests();
    ASSERT_TRUE(addAndWait(SetFileHashtagsEvent{text("f-2"), 1, {}, {}}));
    EXPECT_EQ(calls(), QStringList{text(
                           R"(PUT property/property_hashtag/f-2 {"hashtag_add":[],"hashtag_remove":[]})")});

    // A file the server does not know: nothing is published.
    server.clearRequests();
    const int before = published;
    bloc->add(SetFileHashtagsEvent{text("f-9"), 0, {}, {text("h-1")}});
    // With nothing published, the message from the API session is the sign that the answer has
    // come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(published, before);
    EXPECT_FALSE(state().files[0].file().hashtags);
}

TEST_F(FileDetailsBlocTest, SendingAndMarkingSeenPublishNothing)
{
    addMany(1, 2, 1, 50);
    File unseen = *stored("f-1");
    // Both accounts have yet to see the file; marking it seen as the owner must remove u-aftab and
    // leave a-reza.
    unseen.notSeen = QStringList{text("a-reza"), text("u-aftab")};
    repo<FileRepository>()->putWithRelations(unseen);
    open(FileListQuery{});
    const int before = published;

    bloc->add(SendFileToColleagues{text("f-1"), {text("a-reza")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 10000));
    EXPECT_EQ(toasts, QStringList{FileDetailsBloc::kSentText.toString()});
    EXPECT_EQ(calls(), QStringList{text(R"(POST property/send/ {"property_ids":["f-1"],"receivers":["a-reza"]})")});

    server.clearRequests();
    bloc->add(MarkFileSeen{state().files[0], 0});
    // The state's own file changes without a published state, so it is polled instead of counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().files[0].file().notSeen->size() == 1; }, 10000));
    // The seen call goes by the file's code, 1000 + 1 for f-1, rather than by its server id.
    EXPECT_EQ(calls(), QStringList{text(R"(POST property/seen/ {"property_code":1001})")});
    EXPECT_EQ(state().files[0].file().notSeen, QStringList{text("a-reza")});
    EXPECT_EQ(stored("f-1")->notSeen, QStringList{text("a-reza")});
    EXPECT_EQ(published, before);

    bloc->add(AgentAvatarTapped{state().files[0]});
    EXPECT_EQ(published, before);
}

TEST_F(FileDetailsBlocTest, AnEditedFileTakesItsPlace)
{
    addMany(1, 2, 1, 50);
    open(FileListQuery{});
    // A copy: the store gets the new description while the pager still shows the old view.
    File edited = state().files[1].file();
    edited.description = text("بازسازی شده");
    repo<FileRepository>()->putWithRelations(edited);

    // Without a view the file is read again from the store.
    ASSERT_TRUE(addAndWait(FileViewChanged{std::nullopt, 1}));
    EXPECT_EQ(state().files[1].file().description, text("بازسازی شده"));

    FileViewModel given(edited);
    // Label 5 is never saved, so finding it in the state proves the given view was taken as it is.
    // The view is of f-2 but put at index 0, which also shows that the position decides, not the
    // id.
    given.file().label = 5;
    ASSERT_TRUE(addAndWait(FileViewChanged{given, 0}));
    EXPECT_EQ(state().files[0].file().label, 5);
    EXPECT_EQ(state().status, FileDetailsStatus::normal);

    // No page there: nothing changes.
    const int before = published;
    // Two files are loaded, so index 7 is out of range and is ignored.
    bloc->add(FileViewChanged{std::nullopt, 7});
    EXPECT_EQ(published, before);

    ASSERT_TRUE(addAndWait(FilePageChanged{1}));
    EXPECT_EQ(state().index, 1);
    EXPECT_EQ(state().current()->file().serverId, text("f-2"));
}

TEST_F(FileDetailsBlocTest, TheSendEntryHearsOnlyItsOwnPageAndOnlyWhileItsCardLives)
{
    addMany(1, 2, 1, 50);
    open(FileListQuery{});
    ColleaguesStub navigator;
    // The card is handed over without the navigator, so being its child is what leads from one to
    // the other.
    auto *card = new QWidget(&navigator);

    // A value of another type is no answer.
    auto first = sendFileToColleaguesFrom(card, bloc.get(), text("f-1"));
    ASSERT_EQ(navigator.locations.size(), 1);
    // The callback has been taken by the page that just opened; one left waiting could be picked
    // up by some later page.
    EXPECT_FALSE(pendingRouteResult().has_value());
    navigator.answer(QVariant(text("a-reza")));
    EXPECT_FALSE(pendingRouteResult().has_value());

    auto second = sendFileToColleaguesFrom(card, bloc.get(), text("f-1"));
    navigator.answer(QStringList{text("a-reza")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 10000));
    // One request in all, so the plain string answered before it has sent nothing.
    EXPECT_EQ(calls(), QStringList{text(R"(POST property/send/ {"property_ids":["f-1"],"receivers":["a-reza"]})")});

    // The card went while its page was open: nothing is sent.
    auto third = sendFileToColleaguesFrom(card, bloc.get(), text("f-2"));
    delete card;
    navigator.answer(QStringList{text("a-reza")});
    EXPECT_FALSE(pendingRouteResult().has_value());
    // A request sent after it comes after it on the server too.
    ASSERT_TRUE(addAndWait(FileActionRequested{{text("label"), text("f-2"), qint64(3), std::nullopt}, 1}));
    // The second send and this label make two; a send for f-2 would have been a third.
    EXPECT_EQ(calls().size(), 2);
    EXPECT_TRUE(calls().back().startsWith(text("PUT property/label")));
}

#include "FileDetailsBlocTest.moc"
