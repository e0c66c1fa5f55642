/*
 * Runs the file service from end to end: a test calls an action, waits for its coroutine, then
 * compares what the local server received with what the store now holds. The main fixture seeds
 * the same files into the store and the server and routes the session's user messages into a list,
 * so a test can tell success, refusal and silence apart. A second fixture works on the store alone
 * and checks how the pages of several binders are merged. The last test listens on real socket
 * clients to see which devices are told about a change.
 */
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "TestHelpers.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/RealtimeChannel.h"
#include "server/socketio/SocketIoClient.h"
#include "services/files/FileService.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/Hashtag.h"
#include "store/entities/MatchTag.h"
#include "sync/GzipInflate.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>
#include <memory>
#include <set>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// Answers that it is joined without opening any socket, so the session under test sees a joined
// channel whatever the server is doing.
class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// A device of the agency on the realtime channel, joined with its own token, keeping
// every event it receives decoded.
struct ChannelDevice {
    // The handlers registered here capture this, so a device has to stay where it was constructed;
    // the test that uses several keeps them as locals and passes pointers around.
    explicit ChannelDevice(const QString &baseUrl, const char *token)
    {
        SocketIoOptions options;
        options.url = QUrl(baseUrl);
        client = std::make_unique<SocketIoClient>(options);
        client->on(QStringLiteral("join_result"), [this](const SocketIoArgs &args, const SocketIoReply &) {
            // The checks short-circuit: an answer without arguments, or whose first argument is no
            // object, leaves joined false instead of throwing. Only code 0 counts as joined.
            joined = !args.empty() && args.values[0].is_object() && args.values[0].as_object().at("code") == 0;
        });
        // The handler keeps just the pointer to the name, which holds because both names are
        // string literals that live as long as the program.
        for (const char *event : {"property_notify", "marker"}) {
            client->on(QString::fromUtf8(event), [this, event](const SocketIoArgs &args, const SocketIoReply &) {
                const QByteArray *bytes = args.bytesAt(0);
                // An event whose first argument is not binary is kept as an empty object, so it
                // still counts as received. A binary one is inflated and has to hold a JSON
                // object, since as_object throws on anything else.
                received.emplace_back(event, bytes ? json::parse(inflateGzip(*bytes, 1 << 20).toStdString()).as_object()
                                                   : json::object());
            });
        }
        // The join goes out from the connected signal, because there is no connection to send it
        // on before that. The token pointer is read only then, so the caller's string must still
        // be alive; the tests pass literals.
        QObject::connect(client.get(), &SocketIoClient::connected, client.get(), [this, token] {
            client->emit(QStringLiteral("join"), SocketIoArgs{json::object{{"token", token}, {"device", nullptr}}});
        });
        // Connecting comes last, after every handler is in place, so neither the join result nor
        // an early event can arrive unheard.
        client->connectToServer();
    }
    // Returns copies of the payloads in the order they arrived; an event that never came gives an
    // empty list, which the tests use to prove silence.
    std::vector<json::object> receivedOf(const char *event) const
    {
        std::vector<json::object> out;
        for (const auto &[name, payload] : received) {
            if (name == event)
                out.push_back(payload);
        }
        return out;
    }

    std::unique_ptr<SocketIoClient> client;
    bool joined = false;
    std::vector<std::pair<std::string, json::object>> received;
};

// Both dates are in milliseconds. Their digits are written out again in the expected request
// bodies of kActions, so a change here needs the same change there.
constexpr qint64 kArchiveDate = 1735677000000;
constexpr qint64 kRegisterDate = 1704067200000;

// The agency "u-aftab" signed in as its owner, with its files both in the store and on
// the local server: f-1 a published rent apartment, f-2 to f-9 one file per action,
// f-3 a rent request.
class FileServiceTest : public RepositoryTest {
protected:
    // The order matters: the server must be running before the session asks it for its base URL,
    // and the owner has to be signed in before the service reads the signed-in user's tokens for a
    // call.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        // A failed assertion ends SetUp at this point. The test body is then skipped, but TearDown
        // still runs, with session and service still null.
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        makeAgency();
        // The same tokens stand in the accounts seeded below, and the first one is expected in the
        // authorization header, so the three places have to agree.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        for (const char *tag : {"h-1", "h-2"}) {
            Hashtag hashtag;
            hashtag.serverId = text(tag);
            // Turns "h-1" into the title "#-1", the name that f-1 carries in its hashtagNames and
            // that a hashtag change has to swap.
            hashtag.title = text(tag).replace(u'h', u'#');
            repo<HashtagRepository>()->put(hashtag);
        }
        json::array records;
        // Writes one file to both sides, with the same id, trade and code. The change callback
        // touches the store's copy alone and runs last, so it can override what was set before it;
        // whatever the server must know as well has to be added to its record separately.
        const auto add = [&](const char *id, qint64 trade, qint64 code, const std::function<void(File &)> &change = {}) {
            addFile(trade, 50, [&](File &f) {
                f.serverId = text(id);
                f.autoCode = code;
                if (change)
                    change(f);
            });
            records.push_back(json::object{{"_id", id}, {"trade_ref", trade}, {"type", 50}, {"code", {{"auto", code}}},
                                           {"user_ref", "u-aftab"}});
        };
        // The owner stands twice in notSeen, so that marking as seen can be shown to remove one
        // mark and not both. Each hashtag name is followed by the separator "#,#,#,#", which makes
        // "#-1" into "#-1#,#,#,#".
        add("f-1", 2, 101, [](File &f) {
            f.adStatus = AdStatus::published;
            f.notSeen = QStringList{text("u-aftab"), text("a-reza"), text("u-aftab")};
            f.hashtags = QStringList{text("h-1")};
            f.hashtagNames = text("#-1#,#,#,#");
        });
        add("f-2", 1, 102);
        add("f-3", 6, 103);
        add("f-4", 2, 104, [](File &f) { f.recycleBin = true; });
        add("f-5", 2, 105, [](File &f) { f.adStatus = AdStatus::published; });
        add("f-6", 1, 106);
        add("f-7", 1, 107);
        add("f-8", 1, 108);
        add("f-9", 1, 109);
        // Index 3 is f-4, the fourth file added. Its recycleBin flag was set in the store only, so
        // the server's record is marked deleted here to match.
        records.at(3).as_object()["status"] = json::object{{"delete", true}};
        json::object seed;
        // The parent_ref makes a-reza an agent of u-aftab, which the assign action relies on: the
        // server answers 400 for an agent it does not know.
        seed["accounts"] = json::parse(R"([{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
                                          {"_id":"a-reza","parent_ref":"u-aftab"}])");
        seed["data"] = json::object{{"property", records}};
        ASSERT_TRUE(server.seed(seed));

        // The channel and the base URL are the only collaborators given; every other pointer is
        // null, so these tests can use only what the session does without them.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        // Collects what the user would be told. Tests read the list both ways: empty after
        // success, one entry for each failed call.
        session->onMessage = [this](const QString &message) { messages.append(message); };
        service = std::make_unique<FileService>(*session, hub(), FileService::signedInUserTokens(hub()));
    }
    void TearDown() override
    {
        // Takes things down against the order of their making: the service was built on a
        // reference to the session, so it goes first, and the server stops only once no session is
        // left to call it.
        service.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // Reads a fresh copy from the store on every call, so a change to the result reaches the store
    // only through put. The file must exist, because the optional is dereferenced unchecked; ask
    // has() where it may be gone.
    File stored(const char *serverId) { return *repo<FileRepository>()->findByServerId(text(serverId)); }
    bool has(const char *serverId) { return repo<FileRepository>()->findByServerId(text(serverId)).has_value(); }
    // The last call of the property paths the server received, as "METHOD path body".
    std::string lastCall()
    {
        // Later matches overwrite earlier ones, and requests outside "property/" are passed over,
        // so other traffic cannot hide the action's call. With no match the result is empty. The
        // body is compared as text, which means that the key order in the expected strings counts.
        std::string out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            if (path.rfind("property/", 0) == 0)
                out = std::string(request.at("method").as_string()) + " " + path + " " + json::serialize(request.at("body"));
        }
        return out;
    }
    // Every stored file and match tag as text, to tell that nothing changed.
    std::string snapshot()
    {
        // A missing list reads the same as an empty one, and a missing ad status reads as -1. Of
        // the match tags only the number goes in, at the end. A field that is not listed here can
        // change without the snapshot showing it.
        std::string out;
        for (const File &file : repo<FileRepository>()->getAll<File>()) {
            out += file.serverId.value_or(QString()).toStdString() + " " + std::to_string(file.tradeType) + " "
                   + std::to_string(file.date) + " " + std::to_string(file.label) + " "
                   + std::to_string(file.recycleBin) + " " + std::to_string(file.dbAdStatus().value_or(-1)) + " "
                   + file.pin.value_or(QStringList()).join(u',').toStdString() + " "
                   + file.notSeen.value_or(QStringList()).join(u',').toStdString() + " "
                   + file.hashtags.value_or(QStringList()).join(u',').toStdString() + " "
                   + std::to_string(file.agent.targetId()) + "\n";
        }
        return out + std::to_string(repo<FileRepository>()->box<MatchTag>().count());
    }

    LocalServer server;
    // Declared before the session, which is given its address, so it is destroyed after it.
    JoinedChannel channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<FileService> service;
    QStringList messages;
};

// One service call paired with the request it must cause. The call text has the exact form
// lastCall() returns, so both have to change together.
struct ActionCase {
    const char *name;
    std::function<QCoro::Task<bool>(FileService &)> run;
    const char *call;  // what the server receives
};

// The cases run in this order on one store, and their effects are checked together afterwards, so
// each must leave the later ones intact. Those that share f-1 touch different fields of it, while
// archiving, deleting, binning, assigning and dating each have a file of their own. "bin" comes
// before "clean" on purpose of the final check: f-7 is then a sale file in the bin while the rent
// bin (trade 2) is emptied, and only f-4 may go.
const ActionCase kActions[] = {
    {"seen", [](FileService &s) { return s.markSeen(101); }, R"(POST property/seen/ {"property_code":101})"},
    {"send", [](FileService &s) { return s.sendToColleagues({text("f-1")}, {text("c-9"), text("c-10")}); },
     R"(POST property/send/ {"property_ids":["f-1"],"receivers":["c-9","c-10"]})"},
    {"hashtags", [](FileService &s) { return s.setHashtags({text("h-2")}, text("f-1"), {text("h-1")}); },
     R"(PUT property/property_hashtag/f-1 {"hashtag_add":["h-2"],"hashtag_remove":["h-1"]})"},
    {"label", [](FileService &s) { return s.setLabel(text("f-1"), 5); }, R"(PUT property/label {"property_id":"f-1","type":5})"},
    {"pin", [](FileService &s) { return s.setPin({text("f-2"), text("f-1")}, true); },
     R"(PUT property/pin {"property_ids":["f-2","f-1"],"type":true})"},
    {"archive", [](FileService &s) { return s.archive(kArchiveDate, {text("f-5")}, 10); },
     R"(PUT property/archive {"property_ids":["f-5"],"trade_type":10,"date":1735677000000})"},
    {"die", [](FileService &s) { return s.deleteForever({text("f-6")}, true); },
     R"(PUT property/die {"property_ids":["f-6"],"type":true})"},
    {"bin", [](FileService &s) { return s.moveToBin({text("f-7")}, true); },
     R"(PUT property/delete {"property_ids":["f-7"],"type":true})"},
    {"tag", [](FileService &s) { return s.tagMatch(text("f-1"), 50, text("f-3"), 2); },
     R"(PUT property/tag/f-1 {"tag_for":"f-3","type":50,"status":2})"},
    {"clean",
     [](FileService &s) { return s.cleanRecycleBin({FilterCriterion::make(text("label"), text("0"))}, 50, 2); },
     R"(PUT property/clean {"type":50,"trade_ref":2,"filter":[{"key":"label","value":{"value_1":"0"},"enabled":true}]})"},
    {"assign", [](FileService &s) { return s.assignTo(text("a-reza"), {text("f-8")}); },
     R"(PUT property/assign/ {"property_ids":["f-8"],"agent_id":"a-reza"})"},
    {"due date", [](FileService &s) { return s.setArchiveDate(text("f-9"), kRegisterDate); },
     R"(PUT property/due_date {"property_id":"f-9","date":1704067200000})"},
};

} // namespace

TEST_F(FileServiceTest, EachActionSendsItsRequestAndThenChangesTheStore)
{
    // Each request is checked right after its action, since lastCall() keeps only the latest one.
    // The store is looked at after the whole round.
    for (const ActionCase &action : kActions) {
        SCOPED_TRACE(action.name);
        EXPECT_TRUE(QCoro::waitFor(action.run(*service)));
        EXPECT_EQ(lastCall(), action.call);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The first request is enough here: it comes from the "seen" action, the first call that the
    // service makes in this test.
    EXPECT_EQ(server.requests().at(0).as_object().at("headers").as_object().at("authorization").as_string(),
              "Bearer tok-1")
        << "the signed-in user's token";

    // The seen action named this file by its code, 101, and not by its server id, so the service
    // had to find it in the store by that code.
    const File first = stored("f-1");
    EXPECT_EQ(first.notSeen, (QStringList{text("a-reza"), text("u-aftab")})) << "seen: the user's first mark goes";
    EXPECT_EQ(first.hashtags, QStringList{text("h-2")});
    // The names follow the ids: h-1 was taken away and h-2 added, and the new text is built from
    // the stored title "#-2" plus the separator.
    EXPECT_EQ(first.hashtagNames, text("#-2#,#,#,#"));
    EXPECT_EQ(first.label, 5);
    // The request carries only true or false, but the store keeps who pinned: the id of the
    // signed-in user is added to the list.
    EXPECT_EQ(first.pin, QStringList{text("u-aftab")});
    EXPECT_EQ(stored("f-2").pin, QStringList{text("u-aftab")});
    const File archived = stored("f-5");
    EXPECT_EQ(archived.tradeType, 10);
    EXPECT_EQ(archived.date, kArchiveDate);
    // f-5 was published when it was seeded; archiving it changes the trade from 2 to 10, sets the
    // date and also takes the advertisement down.
    EXPECT_EQ(archived.adStatus, AdStatus::unpublished);
    EXPECT_FALSE(has("f-6")) << "deleted for ever";
    EXPECT_TRUE(stored("f-7").recycleBin);
    // Status 2 of the "tag" action reads back as visited, here asked from the request's side
    // although the call was made for the offer f-1.
    EXPECT_EQ(repo<FileRepository>()->matchStatusOf(stored("f-3"), text("f-1")), MatchTagType::visited);
    EXPECT_FALSE(has("f-4")) << "the emptied bin";
    EXPECT_TRUE(has("f-7")) << "a sale file in the bin stays when the rent bin is emptied";
    // The request names the agent by server id, "a-reza", while the store links it by the local
    // id, so the service has to translate one into the other.
    EXPECT_EQ(stored("f-8").agent.targetId(), agent.id);
    EXPECT_EQ(stored("f-9").date, kRegisterDate);
    EXPECT_EQ(stored("f-2").tradeType, 1) << "a file no action named";
}

TEST_F(FileServiceTest, AFailedCallLeavesTheStoreAsItWas)
{
    // Taken before the first call, so that a service which changes the store first and sends
    // afterwards would be caught.
    const std::string before = snapshot();
    json::object plan = json::parse(R"({"path":"*","status":500,"message":"سرور در دسترس نیست"})").as_object();
    // One failure for each of the 12 actions and one for the copy below, 13 in all. The count
    // follows the table, so a new action needs no change here.
    plan["count"] = std::size(kActions) + 1;
    ASSERT_TRUE(server.fail(plan));
    for (const ActionCase &action : kActions) {
        SCOPED_TRACE(action.name);
        // The result must be false, not an exception: a failed call ends inside the service and
        // reaches the user as a message.
        EXPECT_FALSE(QCoro::waitFor(action.run(*service)));
    }
    EXPECT_FALSE(QCoro::waitFor(service->copyFile(text("f-1"))));
    EXPECT_EQ(snapshot(), before);
    // Exactly one message per failed call, 13 again. The first is the text the server sent with
    // its status 500, not a general one.
    EXPECT_EQ(messages.size(), qsizetype(std::size(kActions)) + 1);
    EXPECT_EQ(messages.value(0), text("سرور در دسترس نیست"));

    // A refusal of the server's own (a file it does not hold) is a failure too.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"property":[]}})")));
    // The store still holds f-7 while the server's list is now empty, so the refusal comes from
    // the server's own lookup and not from a planned failure.
    EXPECT_FALSE(QCoro::waitFor(service->moveToBin({text("f-7")}, true)));
    EXPECT_FALSE(stored("f-7").recycleBin);
}

TEST_F(FileServiceTest, PinningTwiceLeavesOneMarkAndUnpinningTakesTheFirst)
{
    // The stored list is given two marks of the same user, a state that pinning alone would not
    // produce, to pin down which one an unpin removes.
    File file = stored("f-2");
    file.pin = QStringList{text("u-aftab"), text("a-reza"), text("u-aftab")};
    repo<FileRepository>()->put(file);
    // The user's mark is already in the list, so neither call may add another: the three entries
    // stay as they are, in their order.
    ASSERT_TRUE(QCoro::waitFor(service->setPin({text("f-2")}, true)));
    ASSERT_TRUE(QCoro::waitFor(service->setPin({text("f-2")}, true)));
    EXPECT_EQ(stored("f-2").pin, (QStringList{text("u-aftab"), text("a-reza"), text("u-aftab")}));
    // Only the first mark goes: u-aftab, a-reza, u-aftab becomes a-reza, u-aftab. The user still
    // has a mark afterwards.
    ASSERT_TRUE(QCoro::waitFor(service->setPin({text("f-2")}, false)));
    EXPECT_EQ(stored("f-2").pin, (QStringList{text("a-reza"), text("u-aftab")}));
}

TEST_F(FileServiceTest, ACopyIsANewFileOfTheServersRecord)
{
    // A copy yields the new file itself or nothing, not just true or false, because its id and
    // code are known only from the server's answer.
    const auto copy = QCoro::waitFor(service->copyFile(text("f-1")));
    ASSERT_TRUE(copy);
    EXPECT_EQ(lastCall(), "POST property/copy/f-1 {}") << "the double slash is folded";
    EXPECT_NE(copy->serverId, text("f-1"));
    // The seeded codes run from 101 to 109, so the next one is 110.
    EXPECT_EQ(copy->autoCode, 110) << "the agency's next code";
    EXPECT_EQ(copy->tradeType, 2);
    // The returned file is also in the store, found by the new server id that the answer brought.
    EXPECT_TRUE(has(copy->serverId->toUtf8().constData()));
    EXPECT_EQ(stored("f-1").autoCode, 101);

    // A record the store cannot read: no copy, the general server message, nothing stored.
    const quint64 files = repo<FileRepository>()->box<File>().count();
    // The status is 200, so the call itself succeeds; what fails is reading the record, whose
    // trade_ref is a text where a number belongs.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"property/copy/f-2","status":200,
        "body":{"statusCode":200,"message":"OK","data":{"_id":"f-x","trade_ref":"two"}}})")));
    EXPECT_FALSE(QCoro::waitFor(service->copyFile(text("f-2"))));
    // Comparing the whole list also shows that the successful copy before this one gave no
    // message.
    EXPECT_EQ(messages, QStringList{ApiClient::kConnectionErrorText.toString()});
    EXPECT_EQ(repo<FileRepository>()->box<File>().count(), files);
    // An answer without the record is no copy either, and says so.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"property/copy/f-2","status":200,
        "body":{"statusCode":200,"message":"OK","data":null}})")));
    EXPECT_FALSE(QCoro::waitFor(service->copyFile(text("f-2"))));
    // One message more than before; its wording is not checked.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(repo<FileRepository>()->box<File>().count(), files);
}

TEST_F(FileServiceTest, AnIdInThePathStaysOneSegment)
{
    // An id that would otherwise end the path early or climb to another path.
    const QString odd = text("f-1/../../auth?x#y");
    // f-2 is renamed in the store and a record with the same id is given to the server below. Both
    // are needed, because the server refuses a file it does not hold and the local change looks
    // the file up by id.
    File file = stored("f-2");
    file.serverId = odd;
    repo<FileRepository>()->put(file);
    json::object record = json::parse(R"({"trade_ref":1,"type":50,"code":{"auto":102},"user_ref":"u-aftab"})").as_object();
    record["_id"] = toJsonString(odd);
    json::object seed;
    seed["data"] = json::object{{"property", json::array{record}}};
    // Only the property part is sent again; the accounts from SetUp keep the owner's token valid
    // for the calls that follow.
    ASSERT_TRUE(server.seed(seed));

    ASSERT_TRUE(QCoro::waitFor(service->setHashtags({text("h-2")}, odd, {})));
    // Each reserved character is percent-encoded: "/" becomes %2F, "?" becomes %3F and "#" becomes
    // %23, while the dots stay. Without that, everything from "?" on would leave the path. The
    // empty remove list is sent as [] and not left out.
    EXPECT_EQ(lastCall(), R"(PUT property/property_hashtag/f-1%2F..%2F..%2Fauth%3Fx%23y {"hashtag_add":["h-2"],"hashtag_remove":[]})");
    // The store is searched with the plain id: the encoding belongs to the path alone.
    EXPECT_EQ(repo<FileRepository>()->findByServerId(odd)->hashtags, QStringList{text("h-2")});
    ASSERT_TRUE(QCoro::waitFor(service->tagMatch(odd, 50, text("f-3"), 1)));
    EXPECT_EQ(lastCall(), R"(PUT property/tag/f-1%2F..%2F..%2Fauth%3Fx%23y {"tag_for":"f-3","type":50,"status":1})");
    ASSERT_TRUE(QCoro::waitFor(service->copyFile(odd)));
    EXPECT_EQ(lastCall(), "POST property/copy/f-1%2F..%2F..%2Fauth%3Fx%23y {}");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(FileServiceTest, TheServerRefusesBodiesOfOtherTypesAndFilesOfOtherAgencies)
{
    // Checks the local server itself, with requests sent past the service. The other tests trust
    // its 200 answers as proof of well-formed calls, which holds only if it turns malformed ones
    // down.
    json::object other = json::parse(R"({"_id":"f-other","trade_ref":1,"type":50,"user_ref":"u-other"})").as_object();
    json::object seed;
    seed["data"] = json::object{{"property", json::array{other}}};
    // The accounts are sent in full, with u-other and its own token added, so that there is a
    // second agency for f-other to belong to.
    seed["accounts"] = json::parse(R"([{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
                                      {"_id":"u-other","access_token":"tok-2"},
                                      {"_id":"a-reza","parent_ref":"u-aftab"}])");
    ASSERT_TRUE(server.seed(seed));
    const QList<std::pair<QByteArray, QByteArray>> caller{{"Authorization", "Bearer tok-1"}};
    struct Case {
        const char *method;
        const char *path;
        const char *body;
        int status;
    };
    // Most of the malformed bodies name f-other, which the caller may not touch, and still expect
    // 400 and not 404: the body is judged before the ownership. Some values have the right type
    // but are refused all the same, such as label 7, status 4 and an agent that does not exist.
    const Case cases[] = {
        {"PUT", "property/pin", R"({"property_ids":"f-other","type":true})", 400},
        {"PUT", "property/pin", R"({"property_ids":["f-other"],"type":1})", 400},
        {"PUT", "property/label", R"({"property_id":"f-other","type":7})", 400},
        {"PUT", "property/archive", R"({"property_ids":["f-other"],"trade_type":9,"date":"1403/01/01"})", 400},
        {"POST", "property/seen/", R"({"property_code":"12"})", 400},
        {"PUT", "property/tag/f-other", R"({"tag_for":"f-1","type":50,"status":4})", 400},
        {"PUT", "property/assign/", R"({"property_ids":["f-other"],"agent_id":"a-nobody"})", 400},
        {"PUT", "property/clean", R"({"type":50,"trade_ref":1})", 400},
        {"PUT", "property/delete", R"([])", 400},
        {"POST", "property/copy/%E0%A4", "{}", 400},  // no UTF-8 text
        // Well formed, but the file is another agency's.
        {"PUT", "property/delete", R"({"property_ids":["f-other"],"type":true})", 404},
        {"POST", "property/copy/f-other", "{}", 404},
        {"PUT", "property/due_date", R"({"property_id":"f-other","date":1})", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        const json::value body = json::parse(c.body);
        // The path carries the "v1/" prefix here, as nothing adds it for a direct send.
        EXPECT_EQ(server.send(c.method, text("v1/") + text(c.path), &body, caller).status, c.status);
    }
    const json::value untouched = json::parse(R"({"property_ids":["f-other"],"type":true})");
    // The same body got 404 with the first token, so it was the agency that made the difference
    // and not the request.
    EXPECT_EQ(server.send("PUT", text("v1/property/delete"), &untouched, {{"Authorization", "Bearer tok-2"}}).status, 200)
        << "the owner's agency may";
}

TEST_F(FileServiceTest, MatchTagsAreSetAndTakenAwayOnTheirSide)
{
    // f-3 is a request: the tagged offer f-2 is the property side.
    ASSERT_TRUE(QCoro::waitFor(service->tagMatch(text("f-3"), 50, text("f-2"), 3)));
    const auto files = repo<FileRepository>();
    // The tag was set from the request f-3, yet it is stored with the offer first: findMatchTag
    // takes f-2 before f-3. Status 3 reads back as partPaid.
    EXPECT_EQ(files->matchStatusOf(stored("f-2"), text("f-3")), MatchTagType::partPaid);
    ASSERT_TRUE(files->findMatchTag(50, text("f-2"), text("f-3")));
    ASSERT_TRUE(QCoro::waitFor(service->tagMatch(text("f-3"), 50, text("f-2"), 1)));
    EXPECT_EQ(files->box<MatchTag>().count(), 1u) << "the stored tag changes";
    // The same tag answers from the other side as well, here asked of the request about the offer;
    // status 1 is notSuitable.
    EXPECT_EQ(files->matchStatusOf(stored("f-3"), text("f-2")), MatchTagType::notSuitable);
    // A status of -1 stands for taking the tag away: the entry is removed from the store, not kept
    // with an empty status.
    ASSERT_TRUE(QCoro::waitFor(service->tagMatch(text("f-3"), 50, text("f-2"), -1)));
    EXPECT_EQ(files->box<MatchTag>().count(), 0u);
    // The local step alone, of a match file that is not stored: nothing.
    service->applyMatchTag(text("f-404"), text("f-2"), 2);
    EXPECT_EQ(files->box<MatchTag>().count(), 0u);
}

TEST_F(FileServiceTest, LocalStepsAndReads)
{
    // These steps return at once without a coroutine to wait for; status 3 reads back as
    // suspended.
    EXPECT_TRUE(service->setAdStatus(text("f-2"), 3));
    EXPECT_EQ(stored("f-2").adStatus, AdStatus::suspended);

    File draft = addFile(1, 50, [](File &f) { f.draft = true; });
    EXPECT_FALSE(service->deleteDraft(FileViewModel(stored("f-2")))) << "a file the server knows stays";
    EXPECT_TRUE(has("f-2"));
    // The deleted draft can no longer be loaded by its local id, and it also drops out of the
    // count of sale files further down.
    EXPECT_TRUE(service->deleteDraft(FileViewModel(draft)));
    EXPECT_FALSE(service->loadFileViewModel(ObjectId(draft.id)));

    const auto byId = service->loadFileViewModel(ObjectId(stored("f-3").id));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->file().serverId, text("f-3"));
    // A view loaded on its own starts without a match status and unselected; both belong to the
    // list it is shown in.
    EXPECT_FALSE(byId->matchStatus());
    EXPECT_FALSE(byId->isSelected());
    EXPECT_EQ(service->viewByServerId(text("f-5"))->file().autoCode, 105);
    EXPECT_FALSE(service->findFileViewModel(text("f-404")));
    // The sale apartments are f-2, f-6, f-7, f-8 and f-9. The draft had the same trade and type
    // but is gone by now.
    EXPECT_EQ(service->countFilesMatching({}, 1, 50), 5u);

    // The requests that match a rent offer of deposit 200 and rent 50: both within 10 %.
    File offer = stored("f-5");
    offer.price1 = 200;
    offer.price2 = 50;
    repo<FileRepository>()->put(offer);
    // Ten percent around 200 is 180 to 220 and around 50 is 45 to 55, so 210 and 46 both fall
    // inside.
    File fits = stored("f-3");
    fits.price1 = 210;
    fits.price2 = 46;
    repo<FileRepository>()->put(fits);
    // Without a total on the offer, the total's range is 0 to 0: a request with a total of
    // 0 fits by it alone.
    addFile(6, 50, [](File &f) {
        f.price1 = 999;
        f.price2 = 999;
        f.totalPrice = 0;
    });
    // A total of 1 lies outside the range 0 to 0 and the two prices are far off, so this request
    // must not be counted.
    addFile(6, 50, [](File &f) {
        f.price1 = 999;
        f.price2 = 999;
        f.totalPrice = 1;
    });
    // Read again after the offer was saved, so the count works on the new prices: f-3 fits by its
    // prices, the request with total 0 by its total.
    File fresh = stored("f-5");
    EXPECT_EQ(service->matchCount(fresh), 2);
    EXPECT_EQ(fresh.matchCount, 2);
    fresh.price1 = 5;
    // With a deposit of 5, f-3 and its 210 would no longer fit and a new count would be lower.
    // Getting 2 shows that the number already on the object is returned; a file reloaded from the
    // store has to be used for a new count.
    EXPECT_EQ(service->matchCount(fresh), 2) << "kept on the file object";

    // Page 1 of the same five sale files, sorted by code downwards, so f-9 with 109 leads.
    const auto views = service->loadFileViews({}, 1, 50, 1, text("code.auto"), text("desc"), std::nullopt);
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views.front().file().autoCode, 109);
}

namespace {

// Two binders of sale apartments, one priced up to 1000 and one from 1000 on, 150 files
// each, all of them files of the agency without a server id.
class VisibleBindersTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        std::vector<File> batch;
        for (int i = 0; i < 300; ++i) {
            File file;
            file.tradeType = 1;
            file.propertyType = 50;
            file.user.setTargetId(owner.id);
            file.autoCode = 1 + i;
            // The first 150 prices run from 10 to 159, the others from 1150 to 1299. No price
            // repeats and none lies near the border of the two binders.
            file.price1 = i < 150 ? 10 + i : 1000 + i;
            // 7919 and 300 share no factor, so the remainders are 0 to 299 with none repeated: i =
            // 1 gives 119, 2 gives 238, 3 gives 57. The dates are therefore all different and
            // unrelated to price, and files of both binders mix when sorted by date.
            file.date = 1700000000000 + qint64((i * 7919) % 300) * 1000;
            // Every third file gets a server id and the other 200 have none, so a merge that
            // recognised files by server id alone would lose or repeat some.
            if (i % 3 == 0)
                file.serverId = QStringLiteral("f-%1").arg(i);
            batch.push_back(file);
        }
        repo<FileRepository>()->putMany(batch);
        cheap = binder("0", "999");
        dear = binder("1000", "9999");
        // No server and no tokens are needed, as the tests of this fixture only read from the
        // store.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        service = std::make_unique<FileService>(*session, hub(), [] { return TokenPair{}; });
    }
    // Saves the binder and reads it back, so the view holds the filter as the store returns it.
    // The filter limits are passed as texts.
    BinderViewModel binder(const char *from, const char *to)
    {
        Dravonel binder;
        binder.tradeType = 1;
        binder.propertyType = 50;
        DravonelFilter filter;
        filter.key = text("price.price_1");
        filter.value1 = text(from);
        filter.value2 = text(to);
        binder.filters.add(filter);
        repo<BinderRepository>()->put(binder);
        return BinderViewModel(*repo<BinderRepository>()->getById<Dravonel>(binder.id));
    }
    // The local ids of pages 1 to n, and whether each said there was more.
    std::vector<qint64> readPages(const std::vector<BinderViewModel> &binders, qint64 pages,
                                  std::vector<bool> *more = nullptr, const std::optional<QString> &field = std::nullopt,
                                  const std::optional<QString> &order = std::nullopt)
    {
        // Ids are appended as they come, duplicates included, so that a caller can detect a file
        // that was given twice.
        std::vector<qint64> ids;
        for (qint64 page = 1; page <= pages; ++page) {
            const FileViewPage read = service->loadFromVisibleBinders(binders, {}, page, field, order, std::nullopt);
            for (const FileViewModel &view : read.files)
                ids.push_back(view.file().id);
            if (more)
                more->push_back(read.hasMore);
        }
        return ids;
    }

    // Both start as views of an empty binder and get their real content at the end of SetUp.
    BinderViewModel cheap{Dravonel{}};
    BinderViewModel dear{Dravonel{}};
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<FileService> service;
};

} // namespace

TEST_F(VisibleBindersTest, TwoBindersOf150GiveEveryFileOnceOverThreePages)
{
    std::vector<bool> more;
    // The two binders share no file, so 300 ids that are all different mean that nothing was
    // skipped or repeated at a page border.
    const std::vector<qint64> ids = readPages({cheap, dear}, 3, &more);
    ASSERT_EQ(ids.size(), 300u);
    EXPECT_EQ(std::set<qint64>(ids.begin(), ids.end()).size(), 300u) << "no file twice, none lost";
    EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
    // The merged pages keep the store's own order: the newest first without a sort.
    const auto files = repo<FileRepository>();
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_GE(files->getById<File>(ids[i - 1])->date, files->getById<File>(ids[i])->date) << i;

    // A binder that holds the other's files adds nothing; one alone pages like the store.
    BinderViewModel all = binder("0", "99999");
    // Every file is now in two of the three binders. The lists can be compared exactly, because no
    // two dates are equal and the order is therefore fixed.
    EXPECT_EQ(readPages({cheap, all, dear}, 3), ids);
    const FileViewPage page2 = service->loadFromVisibleBinders({cheap}, {}, 2, std::nullopt, std::nullopt, std::nullopt);
    // A page holds 100 files: of the 150 in this binder, 50 are left for page 2, and nothing
    // follows.
    EXPECT_EQ(page2.files.size(), 50u);
    EXPECT_FALSE(page2.hasMore);
}

TEST_F(VisibleBindersTest, MissingPricesComeLastInADescendingOrder)
{
    const auto files = repo<FileRepository>();
    // Takes five files from the first sorted page; which ones does not matter, only that they lose
    // both prices and are saved again.
    std::vector<File> unpriced = files->querySortedFiles({}, std::nullopt, std::nullopt, std::nullopt, 1);
    unpriced.resize(5);
    for (File &file : unpriced) {
        file.price1.reset();
        file.price2.reset();
    }
    files->putMany(unpriced);
    BinderViewModel everything = binder("0", "99999");
    // This binder has no filters, so the five files without a price belong to it whatever the
    // other binder's price range makes of them.
    Dravonel open;
    open.tradeType = 1;
    open.propertyType = 50;
    files->put(open);
    const BinderViewModel unfiltered(open);

    const auto firstPages = [&](const char *field, const char *order) {
        return service->loadFromVisibleBinders({everything, unfiltered}, {}, 1, text(field), text(order), std::nullopt).files;
    };
    // Four pages are asked for although three hold all 300 files, so a file repeated after the end
    // would show in the size.
    const auto descending = readPages({everything, unfiltered}, 4, nullptr, text("price.price_1"), text("desc"));
    ASSERT_EQ(descending.size(), 300u);
    for (std::size_t i = 295; i < 300; ++i)
        EXPECT_FALSE(files->getById<File>(descending[i])->price1) << "the unpriced come last";
    // Positions 0 to 294 are the priced files, which makes the dereference valid; the five empty
    // ones follow from 295 on.
    for (std::size_t i = 1; i < 295; ++i)
        EXPECT_GE(*files->getById<File>(descending[i - 1])->price1, *files->getById<File>(descending[i])->price1);
    const auto ascending = firstPages("price.price_1", "asc");
    EXPECT_FALSE(ascending.front().file().price1) << "and first ascending";
    // Positions 0 to 4 are the unpriced files, so the first price must be at 5. It can be compared
    // strictly, since no two prices are equal.
    ASSERT_TRUE(ascending.at(5).file().price1);
    EXPECT_LT(*ascending.at(5).file().price1, *ascending.at(6).file().price1);
}

TEST_F(FileServiceTest, AChangeIsAnnouncedToTheAgencysOtherDevicesOnly)
{
    // Adds a second token for the owner and one for the agent, so that the server can tell three
    // devices apart although two belong to the same user.
    ASSERT_TRUE(server.seed(json::parse(R"({"tokens":{"tok-1b":"u-aftab","tok-a":"a-reza"}})")));
    // The device making the change, another device of the owner, and the agent's device.
    ChannelDevice caller(server.baseUrl(), "tok-1");
    ChannelDevice ownersOther(server.baseUrl(), "tok-1b");
    ChannelDevice agents(server.baseUrl(), "tok-a");
    const std::vector<ChannelDevice *> devices{&caller, &ownersOther, &agents};
    // The change must wait until all three have joined, or a device could miss the notice merely
    // by being late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caller.joined && ownersOther.joined && agents.joined; }, kPatience));

    ASSERT_TRUE(QCoro::waitFor(service->setLabel(text("f-1"), 5)));
    // Every device gets the marker after anything the change sent it.
    ASSERT_TRUE(server.emit(json::object{{"event", "marker"}}));
    // Once the marker is there, any notice sent earlier has arrived too. That makes the check for
    // no notice conclusive without waiting for a fixed time.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(devices.begin(), devices.end(), [](auto *d) { return !d->receivedOf("marker").empty(); }); },
        kPatience));

    // This device joined with tok-1, the token the service also sends with its request. The
    // owner's other device has another token and is told.
    EXPECT_TRUE(caller.receivedOf("property_notify").empty());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (ChannelDevice *device : {&ownersOther, &agents}) {
        const auto notices = device->receivedOf("property_notify");
        // Exactly one notice for one change; the assertion is fatal because the entry is read
        // right after it.
        ASSERT_EQ(notices.size(), 1u);
        // Compared as JSON values, so the order of the keys does not matter here, unlike in the
        // texts of lastCall().
        EXPECT_EQ(notices[0].at("content"),
                  json::parse(R"({"type":"action","data":{"key":"label","action":[{"file_id":"f-1","value":5}]}})"));
        // In Unix seconds, the way the devices store their sync time.
        const qint64 timestamp = notices[0].at("timestamp").as_int64();
        // An hour either way leaves room for clock differences, while a value in milliseconds
        // would be about a thousand times too large and fail.
        EXPECT_LE(std::abs(timestamp - now), 3600);
    }
}
