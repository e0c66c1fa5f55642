/*
 * Drives PhoneBookRepository against a local server and compares what a call returns with the
 * contact kept in the local store and the requests the server recorded. The fixture puts the same
 * contact, c-both, on both sides, so a test can tell whether a change or a refusal reached the
 * store. Texts raised by the session are collected in a list, which is how told failures are
 * counted. The repository's calls are asynchronous, and the tests block on them with
 * QCoro::waitFor, so requests are recorded in the order the test makes them.
 */
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "TestHelpers.h"
#include "server/FakeRealtimeChannel.h"

#include "services/contacts/PhoneBookRepository.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/ContactRepository.h"
#include "server/ApiSession.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QCoro/QCoroTask>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The phone book of the account holder "u-aftab" (token "tk-owner") on the local server,
// with his agents "a-reza" (no rights, "tk-agent") and "a-sara" (the phone-book right,
// "tk-book").
class PhoneBookServerTest : public RepositoryTest {
protected:
    // The order counts: the token sealer is in place before users carrying tokens are saved, and
    // the server is started before its base URL is handed to the session.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        // This seed and the users set up below must agree. The access tokens are the only link
        // between a signed-in local user and a server account, and the secretary's access of 32 is
        // set on both sides.
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"accounts": [
            {"_id": "u-aftab", "mobile": "09120000001", "access_token": "tk-owner"},
            {"_id": "a-reza", "mobile": "09120000002", "parent_ref": "u-aftab", "type": 0, "access": 0, "access_token": "tk-agent"},
            {"_id": "a-sara", "mobile": "09120000003", "parent_ref": "u-aftab", "type": 0, "access": 32, "access_token": "tk-book"}],
            "data": {"contact": [
            {"_id": "c-both", "name_family": "پرویز شریفی", "mobile_1": "09121110000", "type": [1, 5], "user_ref": "u-aftab"}]}})")));
        makeAgency();
        owner.accessToken = u"tk-owner"_s;
        agent.accessToken = u"tk-agent"_s;
        repo<UserRepository>()->save(agent);
        secretary.accessToken = u"tk-book"_s;
        secretary.agentType = AgentType::agent;
        secretary.access = 32;
        repo<UserRepository>()->save(secretary);
        signIn(owner);
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
        // The local copy has the same id and the same roles, 1 and 5, as the server's record, so a
        // deletion can be followed on both sides from one starting point.
        ServiceLocator::get<ContactRepository>(hub())->upsertFromJson(
            parseObject(R"({"_id": "c-both", "name_family": "پرویز شریفی", "mobile_1": "09121110000", "type": [1, 5]})"));
        // Drops whatever was recorded during the setup, so contactRequests() shows a test's own
        // calls only.
        ASSERT_TRUE(server.clearRequests());
    }
    void TearDown() override
    {
        // The session goes first because it holds the channel's address and a callback that writes
        // to messages, and it talks to the server that is stopped next.
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // The phone book's requests the server received, as "METHOD path body".
    QStringList contactRequests() const
    {
        QStringList out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            const QString path = QString::fromUtf8(r.at("path").as_string().c_str());
            // Requests to other paths are left out, so unrelated traffic cannot upset a
            // comparison. The body is serialized again as compact JSON, which keeps the order of
            // its keys and shows nulls.
            if (path.startsWith(u"contact"))
                out << QString::fromUtf8(r.at("method").as_string().c_str()) + u' ' + path + u' '
                        + QString::fromStdString(boost::json::serialize(r.at("body")));
        }
        return out;
    }
    // Looks the contact up by its server id in the local store, not on the server. The result is
    // empty once the contact is gone, so a test may dereference it only where the contact must
    // still exist.
    std::optional<Contact> stored(const char *serverId)
    {
        return ServiceLocator::get<ContactRepository>(hub())->findByServerId(QString::fromUtf8(serverId));
    }
    LocalServer server;
    FakeRealtimeChannel channel;
    // Declared after the server and the channel, so it is destroyed before them even when TearDown
    // did not reset it.
    std::unique_ptr<ApiSession> session;
    QStringList messages;
};

} // namespace

// The bodies are compared as text, which fixes the order of keys too. A field that was not set
// goes out as null, while mobile2, set to an empty text, goes out as "". Type 18 is sent on
// creation only; the update has no type key, and the stored role stays.
TEST_F(PhoneBookServerTest, CreateAndUpdateSendEveryValueInOrder)
{
    PhoneBookRepository book(*session, hub());
    ContactFields fields;
    fields.fullName = u8("مهندس کاظمی");
    fields.mobile = u"09127770001"_s;
    fields.mobile2 = u""_s;
    fields.address = u8("تهران، ونک");
    const auto created = QCoro::waitFor(book.saveContact(fields, std::nullopt));
    ASSERT_TRUE(created);
    const QString id = created->serverId.value_or(QString());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(created->typeList, QStringList{u"18"_s});
    EXPECT_EQ(created->user.targetId(), owner.id);
    EXPECT_EQ(stored(qPrintable(id))->fullName, u8("مهندس کاظمی"));

    fields.fullName = u8("مهندس علی کاظمی");
    fields.phone = u"02144556677"_s;
    fields.job = u8("پیمانکار");
    // Passing an id turns the save into a PUT on that contact. The same fields object is reused,
    // so values set for the creation are sent again along with the changed ones.
    const auto updated = QCoro::waitFor(book.saveContact(fields, id));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->id, created->id);
    EXPECT_EQ(stored(qPrintable(id))->job, u8("پیمانکار"));
    EXPECT_EQ(stored(qPrintable(id))->typeList, QStringList{u"18"_s}) << "an update keeps the roles";

    EXPECT_EQ(contactRequests(),
              (QStringList{
                  u8(R"(POST contact {"name_family":"مهندس کاظمی","mobile_1":"09127770001","mobile_2":"","phone_1":null,"phone_2":null,"address":"تهران، ونک","job":null,"type":18})"),
                  u"PUT contact/"_s + id
                      + u8(R"( {"name_family":"مهندس علی کاظمی","mobile_1":"09127770001","mobile_2":"","phone_1":"02144556677","phone_2":null,"address":"تهران، ونک","job":"پیمانکار"})"),
              }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The contact starts with roles 1 and 5. Deleting role 1 leaves the list at 5 and the contact in
// the store; deleting role 5 empties the list, and the contact itself goes. A third call still
// reaches no contact, returns false and accounts for the single message.
TEST_F(PhoneBookServerTest, DeletingDropsOneRoleAtATime)
{
    PhoneBookRepository book(*session, hub());
    EXPECT_TRUE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 1)));
    ASSERT_TRUE(stored("c-both"));
    EXPECT_EQ(stored("c-both")->typeList, QStringList{u"5"_s});
    EXPECT_TRUE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 5)));
    EXPECT_FALSE(stored("c-both"));
    EXPECT_EQ(contactRequests(), (QStringList{uR"(DELETE contact/c-both {"type":1})"_s, uR"(DELETE contact/c-both {"type":5})"_s}));
    // The server has no such contact any more.
    EXPECT_FALSE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 5)));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(PhoneBookServerTest, AnIdIsOneSegmentAndAnUnusableOneIsNeverSent)
{
    PhoneBookRepository book(*session, hub());
    // As the last part of a path, an empty id would address the whole collection, and dot segments
    // are resolved away by URL rules. Saving with an empty id must not turn into a creation
    // either: it is a given id, not an absent one.
    for (const QString &id : {u""_s, u"."_s, u".."_s}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(QCoro::waitFor(book.deleteContact(id, 1)));
        EXPECT_FALSE(QCoro::waitFor(book.saveContact(ContactFields{.mobile = u"0912"_s}, id)));
    }
    EXPECT_TRUE(contactRequests().isEmpty()) << contactRequests().join(u'\n').toStdString();

    // The slash, question mark and hash are percent-encoded as %2F, %3F and %23, so they cannot
    // split the path or begin a query or fragment. The request is sent but matches no contact, and
    // c-both keeps both roles.
    EXPECT_FALSE(QCoro::waitFor(book.deleteContact(u"c-both/../x?y#z"_s, 1)));
    EXPECT_EQ(contactRequests(), QStringList{uR"(DELETE contact/c-both%2F..%2Fx%3Fy%23z {"type":1})"_s});
    EXPECT_EQ(stored("c-both")->typeList, (QStringList{u"1"_s, u"5"_s}));
}

TEST_F(PhoneBookServerTest, AFailedCallLeavesTheStoreAsItWas)
{
    PhoneBookRepository book(*session, hub());
    const quint64 before = book.contactCount();
    struct Case {
        const char *what;
        const char *plan;
    };
    const Case cases[] = {
        {"a server error", R"({"path": "*", "status": 500})"},
        {"a refusal", R"({"path": "*", "status": 403, "message": "refused"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A plan is set again before each of the three calls, so the deletion, the creation and
        // the update all meet a failure.
        ASSERT_TRUE(server.fail(boost::json::parse(c.plan)));
        EXPECT_FALSE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 1)));
        EXPECT_EQ(stored("c-both")->typeList, (QStringList{u"1"_s, u"5"_s}));
        ASSERT_TRUE(server.fail(boost::json::parse(c.plan)));
        EXPECT_FALSE(QCoro::waitFor(book.saveContact(ContactFields{.fullName = u"x"_s, .mobile = u"0912"_s}, std::nullopt)));
        ASSERT_TRUE(server.fail(boost::json::parse(c.plan)));
        EXPECT_FALSE(QCoro::waitFor(book.saveContact(ContactFields{.fullName = u"x"_s, .mobile = u"0912"_s}, u"c-both"_s)));
        EXPECT_EQ(stored("c-both")->fullName, u8("پرویز شریفی"));
        EXPECT_EQ(book.contactCount(), before);
    }
    // A broken record in an answer stores nothing and is told.
    messages.clear();
    // The answer reports success, yet its data holds a name and no _id. The count of contacts must
    // not move, and since the list was just cleared, the one message belongs to this call.
    ASSERT_TRUE(server.fail(boost::json::parse(
        R"({"path": "contact", "status": 200, "body": {"statusCode": 200, "message": "OK", "data": {"name_family": "بی شناسه"}}})")));
    EXPECT_FALSE(QCoro::waitFor(book.saveContact(ContactFields{.mobile = u"0912"_s}, std::nullopt)));
    EXPECT_EQ(book.contactCount(), before);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(PhoneBookServerTest, TheServerRefusesAnAgentWithoutThePhoneBookRight)
{
    // The same repository and session serve both users below, so the rights applied must be those
    // of whoever is signed in at the time of the call.
    PhoneBookRepository book(*session, hub());
    signIn(agent);
    hub().reloadCurrentUser();
    EXPECT_FALSE(QCoro::waitFor(book.saveContact(ContactFields{.mobile = u"0912"_s}, std::nullopt)));
    EXPECT_FALSE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 1)));
    // The whole list is compared: one refusal text for the save, one for the deletion and nothing
    // else.
    EXPECT_EQ(messages, (QStringList{u8("دسترسی شما به این بخش توسط مدیریت محدود شده است."),
                                     u8("دسترسی شما به این بخش توسط مدیریت محدود شده است.")}));
    signIn(secretary);
    hub().reloadCurrentUser();
    EXPECT_TRUE(QCoro::waitFor(book.deleteContact(u"c-both"_s, 1)));
    EXPECT_EQ(stored("c-both")->typeList, QStringList{u"5"_s});
}
