/*
 * Runs DistrictService against a local HTTP server and a store that begin with the same districts
 * and the same file, then checks both sides after each call. The fixture seeds the two, signs the
 * owner in with a token the server holds and builds an ApiSession on the server's address. A test
 * drives a service coroutine to its end with QCoro::waitFor and compares calls() for the requests,
 * snapshot() for the store and serverData() for the server. Since serverData() sends requests of
 * its own, an exact list of calls is compared before it runs or after the log is cleared.
 */
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "TestHelpers.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/districts/DistrictService.h"

#include <QCoro/QCoroTask>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// Stands in for a joined realtime channel with no connection behind it; the fixture hands its
// address to the session.
class AlwaysJoined : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The owner of "u-aftab" signed in, with the districts d-1 "ونک", "d 2/?" "پونک" and d-3
// "تجریش" on the server and in the store, and one file in d-1 and d-3 on both.
constexpr const char *kSeed = R"({
 "accounts":[{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"}],
 "data":{"district":[{"_id":"d-1","title":"ونک","user_ref":"u-aftab"},
                     {"_id":"d 2/?","title":"پونک","user_ref":"u-aftab"},
                     {"_id":"d-3","title":"تجریش","user_ref":"u-aftab"}],
         "property":[{"_id":"f-1","trade_ref":1,"type":50,"user_ref":"u-aftab","code":{"auto":101},
                      "district":["d-1",{"_id":"d-3","title":"تجریش"}]}]}
})";

class DistrictServiceTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the steps below rely on its makeAgency(),
        // signIn(), repo() and hub().
        RepositoryTest::SetUp();
        // Installed through a static call, so it lasts beyond this fixture unless TearDown()
        // uninstalls it. It is in place before signIn() gets an owner who carries tokens.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        // A failed ASSERT here leaves SetUp() early and the test body is skipped, but TearDown()
        // still runs; its resets accept pointers that were never filled.
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(json::parse(kSeed)));
        makeAgency();
        // The same tokens as the seeded account "u-aftab"; serverData() sends tok-1 as well.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        // The store is filled from the same JSON as the server, so a district added to kSeed
        // appears on both sides.
        const json::value seed = json::parse(kSeed);
        for (const json::value &record : seed.at("data").at("district").as_array())
            repo<DistrictRepository>()->saveDistrictFromJson(record.as_object());
        // The local twin of the seeded f-1, which has to be kept in step with kSeed by hand. Ids
        // and names are matched by position: d-1 goes with the first name, d-3 with the second,
        // and each name is followed by "#,#,#,#".
        file = addFile(1, 50, [](File &f) {
            f.serverId = text("f-1");
            f.districts = QStringList{text("d-1"), text("d-3")};
            f.districtNames = text("ونک#,#,#,#تجریش#,#,#,#");
        }).id;
        // Built only after server.start(), as it needs the base URL. It gets a plain pointer to
        // the channel, which therefore has to outlive it.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        // Collects what the session reports, so a test can check that a failure shows exactly one
        // message and a success none.
        session->onMessage = [this](const QString &message) { messages.append(message); };
        service = std::make_unique<DistrictService>(*session, hub());
        // Drops whatever was logged during the setup, so calls() begins with the test's own
        // requests.
        server.clearRequests();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp(): the service refers to the session, and the
        // session to the server.
        service.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // Every request the server received, as "METHOD path body".
    QStringList calls()
    {
        QStringList out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            // A request without a body leaves an empty third part, so its entry ends with a space.
            // The path is kept as logged, with its percent signs.
            const json::value *body = request.if_contains("body");
            out.append(QString::fromStdString(std::string(request.at("method").as_string()) + " "
                                              + std::string(request.at("path").as_string()) + " "
                                              + (body ? json::serialize(*body) : std::string())));
        }
        return out;
    }
    // The stored districts and the file's lists, to tell what changed.
    QString snapshot()
    {
        QStringList out;
        for (const District &d : repo<DistrictRepository>()->allOfAccount())
            out.append(d.serverId.value_or(QString()) + u'=' + d.title.value_or(QString()));
        // Read again from the store by id, so later writes show. The result is dereferenced at
        // once, so the file has to exist.
        const File stored = *repo<FileRepository>()->getById<File>(file);
        out.append(stored.districts.value_or(QStringList()).join(u',') + u" | " + stored.districtNames.value_or(QString()));
        return out.join(u'\n');
    }
    // What the server holds: its districts and the file's district ids.
    QString serverData()
    {
        // Asks the server directly with its own Authorization header, so the answer depends on
        // neither the session nor the store.
        QStringList out;
        const QList<std::pair<QByteArray, QByteArray>> auth{{"Authorization", "Bearer tok-1"}};
        const json::value districts = server.send("GET", u8("v1/initial/district?page=1"), nullptr, auth).json();
        for (const json::value &d : districts.at("data").as_array())
            out.append(QString::fromStdString(std::string(d.at("_id").as_string()) + "="
                                              + std::string(d.at("title").as_string())));
        QStringList ids;
        const json::value files = server.send("GET", u8("v1/initial/property?page=1"), nullptr, auth).json();
        // An entry in a file's district list is either a bare id or an object with "_id". The seed
        // has one of each, and both give just the id: "d-1,d-3".
        for (const json::value &d : files.at("data").as_array().at(0).at("district").as_array())
            ids.append(QString::fromStdString(std::string(d.is_object() ? d.at("_id").as_string() : d.as_string())));
        out.append(ids.join(u','));
        return out.join(u'\n');
    }

    // Members are destroyed from the bottom up, so the service goes before the session, and the
    // session before the channel and the server.
    LocalServer server;
    AlwaysJoined channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<DistrictService> service;
    // The file's id in the store, not its server id "f-1".
    qint64 file = 0;
    QStringList messages;
};

} // namespace

// Each call goes to its path with its body, the id as one segment; on the answer the
// store follows: the new district stored, the rename inside the file, the removal, the
// merge of the file's d-1 into "d 2/?" with d-1 gone, on the server as here.
TEST_F(DistrictServiceTest, CallsReachTheServerAndTheStoreFollows)
{
    // Without an id saveDistrict() creates, and the new district takes the id from the server's
    // answer.
    const auto created = QCoro::waitFor(service->saveDistrict(u8("نیاوران")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->serverId, u8("district-1"));
    EXPECT_EQ(created->user.targetId(), owner.id);
    ASSERT_TRUE(service->findByTitle(u8("نیاوران")));

    // With an id the same method renames.
    const auto renamed = QCoro::waitFor(service->saveDistrict(u8("تجریش قدیم"), u8("d-3")));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->title, u8("تجریش قدیم"));
    EXPECT_TRUE(QCoro::waitFor(service->deleteDistrict(u8("district-1"))));
    EXPECT_FALSE(service->findDistrict(u8("district-1")));
    EXPECT_TRUE(QCoro::waitFor(service->mergeDistricts(u8("d-1"), u8("d 2/?"))));

    EXPECT_EQ(calls(), (QStringList{u8(R"(POST district {"title":"نیاوران"})"),
                                    u8(R"(PUT district/d-3 {"title":"تجریش قدیم"})"),
                                    u8(R"(DELETE district/district-1 {})"),
                                    u8(R"(PUT property/merge_district {"id_1":"d-1","id_2":"d 2/?"})")}));
    // Of d-1, "d 2/?" and d-3 the first is merged away and the last renamed, while district-1 came
    // and went. In the file, "d 2/?" takes the place of d-1, and its name that of the old one.
    EXPECT_EQ(snapshot(), u8("d 2/?=پونک\nd-3=تجریش قدیم\nd 2/?,d-3 | پونک#,#,#,#تجریش قدیم#,#,#,#"));
    EXPECT_EQ(serverData(), u8("d 2/?=پونک\nd-3=تجریش قدیم\nd 2/?,d-3"));

    // The odd id travels as one segment.
    server.clearRequests();
    // The space becomes %20, the slash %2F and the question mark %3F. Unescaped, the slash would
    // split the segment and the question mark would start a query.
    EXPECT_TRUE(QCoro::waitFor(service->saveDistrict(u8("پونک جدید"), u8("d 2/?"))));
    EXPECT_TRUE(QCoro::waitFor(service->deleteDistrict(u8("d 2/?"))));
    EXPECT_EQ(calls(), (QStringList{u8(R"(PUT district/d%202%2F%3F {"title":"پونک جدید"})"),
                                    u8(R"(DELETE district/d%202%2F%3F {})")}));
    EXPECT_FALSE(service->findDistrict(u8("d 2/?")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// An empty id would address the whole collection and a district merged into itself
// would only go: neither is asked for, and nothing changes.
TEST_F(DistrictServiceTest, NoRequestForAnEmptyIdOrASelfMerge)
{
    const QString before = snapshot();
    // An empty id is not the same as no id: leaving it out creates a district, while this must
    // neither create nor rename.
    EXPECT_FALSE(QCoro::waitFor(service->saveDistrict(u8("هیچ"), QString())));
    EXPECT_FALSE(QCoro::waitFor(service->deleteDistrict(QString())));
    EXPECT_FALSE(QCoro::waitFor(service->mergeDistricts(u8("d-1"), u8("d-1"))));
    EXPECT_FALSE(QCoro::waitFor(service->mergeDistricts(QString(), u8("d-1"))));
    EXPECT_FALSE(QCoro::waitFor(service->mergeDistricts(u8("d-1"), QString())));
    EXPECT_TRUE(calls().isEmpty()) << calls().join(u'\n').toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A failed call (the server's error, a blank title it refuses, an id it does not hold)
// shows the server's message and leaves the store as it was.
TEST_F(DistrictServiceTest, AFailedCallLeavesTheStore)
{
    using Call = std::function<bool(DistrictService &)>;
    struct Case {
        const char *name;
        const char *plan; // a failure for /__control/fail, or none
        Call call;
        const char *message;
    };
    // The first four rows plan a failure for their path, the last four meet the server's own
    // checks. A plan must be spent by its row: "a blank rename" uses district/d-1 again and
    // expects the title message.
    const Case cases[] = {
        {"create", R"({"path":"district","status":500,"message":"خطای سرور"})",
         [](DistrictService &s) { return QCoro::waitFor(s.saveDistrict(u8("نیاوران"))).has_value(); }, "خطای سرور"},
        {"rename", R"({"path":"district/d-1","status":500,"message":"خطای سرور"})",
         [](DistrictService &s) { return QCoro::waitFor(s.saveDistrict(u8("ونک جدید"), u8("d-1"))).has_value(); },
         "خطای سرور"},
        {"delete", R"({"path":"district/d-1","status":500,"message":"خطای سرور"})",
         [](DistrictService &s) { return QCoro::waitFor(s.deleteDistrict(u8("d-1"))); }, "خطای سرور"},
        {"merge", R"({"path":"property/merge_district","status":500,"message":"خطای سرور"})",
         [](DistrictService &s) { return QCoro::waitFor(s.mergeDistricts(u8("d-1"), u8("d-3"))); }, "خطای سرور"},
        {"an empty title", nullptr,
         [](DistrictService &s) { return QCoro::waitFor(s.saveDistrict(QString())).has_value(); },
         "مقدار title نامعتبر است"},
        {"a blank rename", nullptr,
         [](DistrictService &s) { return QCoro::waitFor(s.saveDistrict(u8("  "), u8("d-1"))).has_value(); },
         "مقدار title نامعتبر است"},
        {"a merge into a district the server lacks", nullptr,
         [](DistrictService &s) { return QCoro::waitFor(s.mergeDistricts(u8("d-1"), u8("d-9"))); },
         "محله مورد نظر یافت نشد"},
        {"a delete of a district the server lacks", nullptr,
         [](DistrictService &s) { return QCoro::waitFor(s.deleteDistrict(u8("d-9"))); }, "محله مورد نظر یافت نشد"},
    };
    // Taken once for all rows, which share one store and one server, so a change left by any row
    // shows up.
    const QString before = snapshot();
    const QString onServer = serverData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so the comparison below proves that this call gave one message and
        // no more.
        messages.clear();
        if (c.plan) {
            ASSERT_TRUE(server.fail(json::parse(c.plan)));
        }
        EXPECT_FALSE(c.call(*service));
        EXPECT_EQ(messages, QStringList{u8(c.message)});
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(serverData(), onServer);
    // The titles went as typed.
    EXPECT_TRUE(calls().contains(u8(R"(POST district {"title":""})")));
    EXPECT_TRUE(calls().contains(u8(R"(PUT district/d-1 {"title":"  "})")));
}
