/*
 * Runs the bloc behind one wardrobe's binder list against a local store and a local server. The
 * fixture writes three binders to both, open() builds the bloc and counts its change signals, and
 * the tests feed it events and then compare the state, the stored rows and the requests the server
 * recorded. Events that depend on a server answer go through send(), which waits for a condition;
 * the others are checked right after add(). The signed-in role has to be set before open(),
 * because the load decides by it which entries the list gets.
 */
#include "BindersFixture.h"
#include "TestClock.h"

#include "binders/BinderApi.h"
#include "binders/BindersBloc.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/state/PageEventRegistry.h"
#include "repositories/BinderPositionRepository.h"
#include "shell/SettingsRepository.h"
#include "store/entities/DravonelPosition.h"
#include "sync/RealtimeService.h"

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

class BindersBlocTest : public BindersServerTest {
protected:
    // The wardrobe "s1" with b1 (sale apartments, open to the agent), b2 (named, hidden
    // from the agent) and b3 (sale villas, open to the agent).
    void SetUp() override
    {
        // The base class builds the session, which signIn and the repositories below depend on, so
        // it has to run first.
        BindersServerTest::SetUp();
        // A test may call signIn again to switch roles: owner and agent are members, so the second
        // call saves the same two objects with their current and loggedIn flags changed.
        signIn();
        b1 = addBinder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3,"access":["acc-agent"],"filter":[]})");
        // The filter asks for hashtag h1, which addFile gives to no file. A file of trade 2 and
        // property 50 therefore matches both refs and still leaves the count at 0.
        b2 = addBinder(R"({"_id":"b2","name":"اجاره","trade_ref":2,"property_ref":50,"color":5,"access":[],
                           "filter":[{"key":"hashtag_ref","value":{"value_1":"h1"}}]})");
        b3 = addBinder(R"({"_id":"b3","trade_ref":1,"property_ref":51,"color":7,"access":["acc-agent"],"filter":[]})");
        shelf = addShelf("s1", "فروش", R"(["b1","b2","b3"])");
        // Sends what addBinder and addShelf have collected so far, so it has to follow them.
        seedServer();
    }
    void TearDown() override
    {
        // The bloc was built on a reference to the session, which the base class destroys, so the
        // bloc has to go first.
        bloc.reset();
        BindersServerTest::TearDown();
    }
    void open(qint64 shelfId = -1)
    {
        // A negative id means the fixture's own wardrobe. Passing another one lets a test open a
        // wardrobe that is not in the store.
        BindersActions actions;
        actions.showError = [this](const QString &text) { errors << text; };
        bloc = std::make_unique<BindersBloc>(*session, shelfId < 0 ? shelf.id : shelfId, &refresh, actions);
        // Connected after the constructor, so changes signalled during construction are not
        // counted. The counter runs on over several open() calls, which is why tests compare it
        // with a value read just before.
        QObject::connect(bloc.get(), &BlocBase::changed, [this] { ++published; });
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(bloc->state().status, DravonelStatus::normal) << "the load reads the store at once";
    }
    const BindersState &state() const { return bloc->state(); }
    // The list as server ids, "phone" and "add".
    QStringList list() const
    {
        QStringList out;
        for (const BinderViewModel &entry : state().binders) {
            // The pseudo entries are recognised before the server id is read. A real binder
            // without a server id would come out as an empty string.
            out << (entry.isPhoneBookEntry() ? QStringLiteral("phone")
                    : entry.isAddBinderEntry() ? QStringLiteral("add")
                                               : entry.binder().serverId.value_or(QString()));
        }
        return out;
    }
    // The result refers into the current state, so call it afresh after an event instead of
    // keeping the reference.
    const Dravonel &entry(const char *serverId) const
    {
        for (const BinderViewModel &e : state().binders) {
            // An empty optional is unequal to every string, so entries without a server id are
            // passed over.
            if (e.binder().serverId == QString::fromLatin1(serverId))
                return e.binder();
        }
        // A missing binder ends the test through the exception, which GoogleTest reports as a
        // failure.
        throw std::runtime_error("no such entry");
    }
    // The wardrobe's places as "serverId:position", by position.
    QStringList places()
    {
        QStringList out;
        // Reads the stored rows, not the bloc's list, and so shows what a move has really written.
        // Each row must point to a stored binder, since its target is dereferenced.
        for (const DravonelPosition &row : repo<BinderPositionRepository>()->findOrdered(shelf.id))
            out << row.dravonel.target()->serverId.value_or(QString()) + u':' + QString::number(row.position);
        return out;
    }
    void setPlaces(std::initializer_list<qint64> positions)
    {
        // Deals the positions out to the rows in their present order, so {5, 6, 8} on b3, b1, b2
        // gives b3:5, b1:6, b2:8. There must be at least as many positions as rows, as the
        // iterator is not checked against the end.
        auto rows = repo<BinderPositionRepository>()->findOrdered(shelf.id);
        auto it = positions.begin();
        for (DravonelPosition &row : rows)
            row.position = *it++;
        repo<BinderPositionRepository>()->putMany(rows);
    }
    // The REST calls the server heard, as "METHOD path".
    QStringList calls() const
    {
        QStringList out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            // The server's record also holds entries with the method SOCKET, which are no REST
            // calls.
            if (r.at("method").as_string() != "SOCKET")
                out << QString::fromStdString(std::string(r.at("method").as_string()) + ' ' + std::string(r.at("path").as_string()));
        }
        return out;
    }
    template <class Event>
    void send(Event event, const std::function<bool()> &until)
    {
        // The event may need a round trip to the server, so the condition is polled while the
        // event loop runs. If it does not come true in time, the server's own output is printed
        // with the failure.
        bloc->add(std::move(event));
        ASSERT_TRUE(waitFor(until)) << server.output().toStdString();
    }

    Dravonel b1, b2, b3;
    Shelves shelf;
    // Declared before the bloc, which receives its address, so that it is destroyed after it.
    UiRefreshNotifier refresh;
    std::unique_ptr<BindersBloc> bloc;
    QStringList errors;
    int published = 0;
};

TEST_F(BindersBlocTest, TheLoadCountsEachBinderAndEndsWithTheEntriesTheRoleOffers)
{
    signIn();
    // Worked out for the owner: b1 takes trade 1 with property 50, so two files match and one of
    // them names acc-owner as not having seen it, giving 2 and 1. b3 takes the single file of
    // property 51, whose unseen mark is the agent's, giving 1 and 0.
    addFile(1, 50, {QStringLiteral("acc-owner")});
    addFile(1, 50);
    addFile(1, 51, {QStringLiteral("acc-agent")});
    addFile(2, 50);
    open();
    EXPECT_EQ(list(), names({"b1", "b2", "b3", "phone", "add"}));
    EXPECT_EQ(entry("b1").count, 2);
    EXPECT_EQ(entry("b1").unseenCount, 1);
    EXPECT_EQ(entry("b3").count, 1);
    EXPECT_EQ(entry("b3").unseenCount, 0) << "unseen by another user is not unseen by me";
    EXPECT_EQ(entry("b2").count, 0) << "no file carries its hashtag";
    EXPECT_EQ(state().title, u8("کمد فروش"));
    EXPECT_EQ(state().shelfColor, QColor(0x4A148C));
    EXPECT_EQ(state().shelfType, 3);
    EXPECT_EQ(state().shelfServerId, QStringLiteral("s1"));
    EXPECT_TRUE(state().canGrantAccess);
    ASSERT_TRUE(state().accessRights);
    EXPECT_TRUE(state().accessRights->isManager());

    // open() would build the new bloc before the assignment drops the old one. Resetting first
    // keeps two blocs from living on the session at once, and lets the role change while none is
    // there.
    bloc.reset();
    signIn(true);
    open();
    EXPECT_EQ(list(), names({"b1", "b3"})) << "an agent sees his binders, no phone book, no add slot";

    bloc.reset();
    signIn();
    // With no wardrobe found the screen still opens: the id falls back to 0, the title is the bare
    // word with its space, the colour is a default, and the owner still gets both pseudo entries.
    open(987654);
    EXPECT_EQ(state().shelfId, 0) << "a wardrobe that is not stored";
    EXPECT_EQ(state().title, u8("کمد "));
    EXPECT_EQ(state().shelfColor, QColor(0xD32F2F));
    EXPECT_EQ(list(), names({"phone", "add"}));
}

TEST(BindersTitle, TheWardrobeWordStandsOnce)
{
    struct Case {
        const char *name;
        const char *title;
    };
    // The word is put in front unless the name is that word or starts with it as a word of its
    // own. The fourth name merely begins with the same letters, so it still gets the prefix, and
    // an empty name leaves the word followed by a space.
    for (const Case &c : {Case{"فروش", "کمد فروش"}, Case{"کمد اصلی", "کمد اصلی"}, Case{"کمد", "کمد"},
                          Case{"کمدها", "کمد کمدها"}, Case{"", "کمد "}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BindersBloc::titleOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.title));
    }
}

TEST_F(BindersBlocTest, RenameAndColourGoToTheServerFirstAndKeepTheCounts)
{
    signIn();
    addFile(1, 50);
    open();
    send(RenameBinder{b1.id, u8("ونک")}, [&] { return entry("b1").name == u8("ونک"); });
    const auto put = requests("dravonel/b1", "PUT");
    // Stops here if the request is missing, because put[0] is read next.
    ASSERT_EQ(put.size(), 1u);
    // The body carries both fields, so a rename repeats the stored colour 3. The colour change
    // further down likewise repeats b3's name, which is empty.
    EXPECT_EQ(bodyOf(put[0]), R"({"color":3,"name":"ونک"})");
    EXPECT_EQ(put[0].at("headers").as_object().at("authorization").as_string(), "Bearer tk-owner");
    EXPECT_EQ(entry("b1").count, 1) << "renaming keeps the counts";
    EXPECT_EQ(repo<BinderRepository>()->findByServerId(QStringLiteral("b1"))->name, u8("ونک"));

    // BinderColorChosen carries a colour and no binder. The target comes from this earlier event,
    // here index 2, the third entry.
    bloc->add(StartBinderColorChange{b3.id});
    EXPECT_EQ(state().status, DravonelStatus::color);
    EXPECT_EQ(state().selectedIndex, 2);
    send(BinderColorChosen{12}, [&] { return entry("b3").color == 12; });
    EXPECT_EQ(bodyOf(requests("dravonel/b3", "PUT").at(0)), R"({"color":12,"name":""})");
    EXPECT_EQ(state().status, DravonelStatus::normal);

    // A refused change keeps the colour mode and the list.
    QStringList messages;
    session->client().onMessage = [&](const QString &text) { messages << text; };
    // Set up before the event is added, so that the coming call is the one refused with status
    // 500.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "dravonel/b3", "status": 500, "message": "نه"})")));
    bloc->add(StartBinderColorChange{b3.id});
    // The answer's message is shown as the call ends, before the holder hears of it.
    send(BinderColorChosen{20}, [&] { return !messages.isEmpty(); });
    // The message arrives before the bloc has dealt with the refusal. Without this pause the
    // checks below would look at a state the failure had not reached yet.
    TestClock::settle();
    // Still 12 from the accepted change; the refused 20 has not been taken over.
    EXPECT_EQ(entry("b3").color, 12);
    EXPECT_EQ(state().status, DravonelStatus::color);
}

TEST_F(BindersBlocTest, DeleteRemovalAndAccessActOnTheBinderOfTheirId)
{
    signIn();
    open();
    send(DeleteBinder{b2.id}, [&] { return list() == names({"b1", "b3", "phone", "add"}); });
    EXPECT_EQ(requests("dravonel/b2", "DELETE").size(), 1u);
    EXPECT_FALSE(repo<BinderRepository>()->findByServerId(QStringLiteral("b2")));

    // Takes the binder out of the wardrobe without deleting it. The request names both the
    // wardrobe and the binder, and the place row goes, for which positionOf answers -1.
    send(BinderRemovedFromShelf{b1.id}, [&] { return list() == names({"b3", "phone", "add"}); });
    EXPECT_EQ(requests("dravonel/shelf/s1/b1", "DELETE").size(), 1u);
    EXPECT_TRUE(repo<BinderRepository>()->findByServerId(QStringLiteral("b1"))) << "the binder itself stays";
    EXPECT_EQ(repo<BinderPositionRepository>()->positionOf(shelf.id, b1.id), -1);

    send(BinderAccessChanged{b3.id, QStringLiteral("b3"), {}, {}},
         [&] { return requests("dravonel/b3/access", "PUT").size() == 1; });
    EXPECT_EQ(bodyOf(requests("dravonel/b3/access").at(0)), R"({"agent_remove":[],"agent_add":[]})")
        << "confirmed without a change, the call is made all the same";
    // The third field lists who loses access and the fourth who gains it. Starting from acc-agent,
    // taking that one off and adding acc-x leaves acc-x alone.
    send(BinderAccessChanged{b3.id, QStringLiteral("b3"), {QStringLiteral("acc-agent")}, {QStringLiteral("acc-x")}},
         [&] { return entry("b3").access == QStringList{QStringLiteral("acc-x")}; });
    EXPECT_EQ(repo<BinderRepository>()->findByServerId(QStringLiteral("b3"))->access,
              QStringList{QStringLiteral("acc-x")});
    // Confirms that no message came from the steps above, so the comparison below can ask for
    // exactly one.
    EXPECT_TRUE(errors.isEmpty());

    // Gone from the store while the server still held it: the code-102 toast, the entry stays.
    repo<BinderRepository>()->deleteBinder(*repo<BinderRepository>()->findByServerId(QStringLiteral("b3")));
    send(DeleteBinder{b3.id}, [&] { return !errors.isEmpty(); });
    EXPECT_EQ(errors, QStringList{u8("خطایی رخ داده است (کد 102)")});
    EXPECT_EQ(list(), names({"b3", "phone", "add"}));

    // An id the list does not hold (a reload took it away meanwhile): nothing is sent.
    const QStringList before = calls();
    bloc->add(RenameBinder{987654, u8("x")});
    bloc->add(DeleteBinder{987654});
    EXPECT_EQ(calls(), before);
}

TEST_F(BindersBlocTest, ACreatedBinderIsCountedAndStandsBeforeThePhoneBook)
{
    signIn();
    addFile(2, 52);
    open();
    // The binder is put into the store directly and neither the server nor the wardrobe is told.
    // It is the event below that brings it into the list.
    const Dravonel made = repo<BinderRepository>()->upsertFromJson(
        json::parse(R"({"_id":"b9","trade_ref":2,"property_ref":52,"color":9,"filter":[]})").as_object());
    bloc->add(BinderCreated{BinderViewModel(made)});
    EXPECT_EQ(list(), names({"b1", "b2", "b3", "b9", "phone", "add"}));
    EXPECT_EQ(entry("b9").count, 1);

    // A second file of trade 2 and property 52 takes the count from 1 to 2 without a reload of the
    // list.
    addFile(2, 52);
    bloc->add(RefreshBinderCounts{made.id});
    EXPECT_EQ(entry("b9").count, 2) << "returning from its files recounts the binder alone";
}

TEST_F(BindersBlocTest, AMoveNumbersTheWardrobesPlacesAgainInTheNewOrder)
{
    signIn();
    open();
    bloc->add(StartBinderReorder{});
    // The fields are the old index and the new one. Taking b3 from 2 to 0 turns b1, b2, b3 into
    // b3, b1, b2.
    bloc->add(MoveBinder{2, 0});
    EXPECT_EQ(list(), names({"b3", "b1", "b2", "phone", "add"}));
    EXPECT_EQ(places(), names({"b3:0", "b1:1", "b2:2"}));
    EXPECT_EQ(state().status, DravonelStatus::reorder);

    // Onto or from a pseudo entry: nothing moves, nothing is written.
    const int before = published;
    // Three binders fill the indexes 0 to 2, so 3 is the phone book and 4 the add slot. The three
    // moves cover a pseudo entry as target and each of the two as source.
    bloc->add(MoveBinder{0, 3});
    bloc->add(MoveBinder{3, 0});
    bloc->add(MoveBinder{4, 1});
    EXPECT_EQ(published, before);
    EXPECT_EQ(places(), names({"b3:0", "b1:1", "b2:2"}));

    // Places with gaps are numbered densely.
    setPlaces({5, 6, 8});
    // The rows were changed behind the bloc's back, so it has to read them again before the next
    // move.
    bloc->add(ReloadBinders{});
    // The target is the index the binder has afterwards: b1 goes from 1 to 2, b2 closes up, and
    // the order becomes b3, b2, b1 with places 0, 1, 2 in spite of the gaps.
    bloc->add(MoveBinder{1, 2});
    EXPECT_EQ(places(), names({"b3:0", "b2:1", "b1:2"}));
    EXPECT_TRUE(requests("dravonel", nullptr).empty()) << "moves stay on this device";
}

TEST_F(BindersBlocTest, AnAgentsMoveLeavesTheBindersHiddenFromHimInTheirPlaces)
{
    signIn(true);
    open();
    ASSERT_EQ(list(), names({"b1", "b3"}));
    // The indexes count what the agent sees, while the rows also hold b2. The two visible binders
    // share the places 0 and 2 between them in their new order, and b2 keeps place 1.
    bloc->add(MoveBinder{1, 0});
    EXPECT_EQ(list(), names({"b3", "b1"}));
    EXPECT_EQ(places(), names({"b3:0", "b2:1", "b1:2"}));
}

TEST_F(BindersBlocTest, TheBindersEventsTheWardrobesAndTheFileChangesThatMatterReload)
{
    signIn();
    open();
    PageEventRegistry &bus = session->pageEvents();
    // One message on the page event bus and whether it should make the bloc load again.
    struct Case {
        const char *event;
        QVariantMap payload;
        bool reloads;
    };
    const auto map = [](std::initializer_list<std::pair<const char *, const char *>> items) {
        QVariantMap out;
        for (const auto &[key, value] : items)
            out.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        return out;
    };
    // A wardrobe event counts when its id is this wardrobe's server id. For file events the type
    // decides, and for the type "action" the key as well: "bin" and "status.delete" change what is
    // counted, "label" does not.
    const Case cases[] = {
        {"dravonel_notify", map({{"type", "edit"}, {"id", "b1"}}), true},
        {"shelf_notify", map({{"type", "edit"}, {"id", "s1"}}), true},
        {"shelf_notify", map({{"type", "edit"}, {"id", "s-other"}}), false},
        {"property_notify", map({{"type", "action"}, {"key", "bin"}, {"id", "1"}}), true},
        {"property_notify", map({{"type", "action"}, {"key", "status.delete"}, {"id", "2"}}), true},
        {"property_notify", map({{"type", "action"}, {"key", "label"}, {"id", "3"}}), false},
        {"property_notify", map({{"type", "create"}, {"id", "4"}}), true},
        {"property_notify", map({{"type", "send"}, {"id", "5"}}), true},
        {"property_notify", map({{"type", "seen"}, {"id", "6"}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " " << c.payload.value(QStringLiteral("key")).toString().toStdString()
                                        << c.payload.value(QStringLiteral("type")).toString().toStdString());
        // Taken anew for each case, so that a reload has to signal exactly one change and an
        // ignored event none. The bus delivers within publish, so nothing has to be waited for.
        const int before = published;
        bus.publish(QString::fromLatin1(c.event), c.payload);
        EXPECT_EQ(published, before + (c.reloads ? 1 : 0));
    }
    const int before = published;
    refresh.notify();
    EXPECT_EQ(published, before + 1) << "the application's refresh reloads too";

    // Copied before closing, since the registry is asked about this key afterwards.
    const QString owner = bloc->ownerKey();
    EXPECT_TRUE(owner.startsWith(QStringLiteral("dravonel_list")));
    QCoro::waitFor(bloc->close());
    EXPECT_FALSE(bus.hasOwner(owner)) << "closing drops the subscriptions";
}

TEST_F(BindersBlocTest, ARemoteChangeOnTheRealtimeChannelReloadsTheScreen)
{
    signIn();
    // The base class attached a fake channel. This test replaces it with the session's own
    // service, so the events below travel over a connection to the local server.
    session->attachRealtime(&session->realtime());
    session->reconnectRealtime();
    // An event emitted before the channel is joined could find nobody listening.
    ASSERT_TRUE(waitFor([&] { return session->realtime().isJoined(); }));
    open();
    // Nothing is written to the store by the test itself; the new name and colour can reach the
    // list only through the channel.
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"dravonel_notify",
        "content":{"type":"edit","data":{"_id":"b1","color":30,"name":"از راه دور"}}})")));
    ASSERT_TRUE(waitFor([&] { return entry("b1").name == u8("از راه دور"); }));
    EXPECT_EQ(entry("b1").color, 30);

    ASSERT_TRUE(server.emit(json::parse(R"({"event":"shelf_notify",
        "content":{"type":"dravonel_remove","data":{"dravonel_id":"b2","shelf_id":"s1"}}})")));
    ASSERT_TRUE(waitFor([&] { return list() == names({"b1", "b3", "phone", "add"}); }));
}

TEST_F(BindersBlocTest, TheListSizeIsStoredAndTheNextScreenStartsWithIt)
{
    signIn();
    open();
    EXPECT_EQ(state().listSize, 0);
    for (const qint64 size : {1, 2}) {
        bloc->add(ChangeBinderListSize{size});
        EXPECT_EQ(state().listSize, size);
    }
    bloc.reset();
    // Reads the settings again before the next screen is opened, so that the size 2 expected below
    // has to come from what was stored.
    SettingsRepository(*session).reloadSettings();
    open();
    EXPECT_EQ(state().listSize, 2);
    // Going back to size 0 must be stored as well, as the list type normal.
    bloc->add(ChangeBinderListSize{0});
    EXPECT_EQ(SettingsRepository(*session).settings()->dravonelListType, DravonelListType::normal);
}

TEST_F(BindersBlocTest, ACallWithoutAnIdIsNotSentAndIdsAreOnePathSegment)
{
    signIn();
    // Calls the API class without a bloc, so the recorded calls are those made here.
    BinderApi api(session->client());
    const TokenPair tokens(QStringLiteral("tk-owner"), QStringLiteral("rt"));
    // An empty id would otherwise shift the path to another resource. Each of the four calls
    // answers false before anything is sent.
    EXPECT_FALSE(QCoro::waitFor(api.update(tokens, QString(), 3, QString())));
    EXPECT_FALSE(QCoro::waitFor(api.remove(tokens, QString())));
    EXPECT_FALSE(QCoro::waitFor(api.updateAccess(tokens, QString(), {}, {})));
    EXPECT_FALSE(QCoro::waitFor(api.removeFromShelf(tokens, QString(), QStringLiteral("b1"))));
    EXPECT_EQ(calls(), QStringList());

    // The server has no such binder, so the answer is false again, but this time the request goes
    // out. The slash becomes %2F and the space %20, which keeps the id from splitting into two
    // path segments.
    EXPECT_FALSE(QCoro::waitFor(api.remove(tokens, QStringLiteral("a/b c"))));
    EXPECT_EQ(calls(), QStringList{QStringLiteral("DELETE dravonel/a%2Fb%20c")});
}

} // namespace
