/*
 * Gives the phone book tests a signed-in account, a store and a local server that know the same
 * contacts. SetUp() starts the server, registers the account there, signs in the owner with the
 * same token and opens an ApiSession on the server's address. Tests then add contacts, call
 * seedServer() to hand the collected records to the server, and compare contactRequests() with
 * what they expect. A contact added after seedServer() is in the store but unknown to the server
 * until the next seeding.
 */
#pragma once

#include "RootWindow.h"
#include "KitTestEnvironment.h"
#include "QtPrinters.h"
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "TestHelpers.h"
#include "server/FakeRealtimeChannel.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The phone book of the account holder "u-aftab" (token "tk-owner") in the store and on
// the local server, shown in a right-to-left window on the test clock.
class ContactsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // In place before signIn(), which is given an owner with an access token; TearDown()
        // removes it again.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        // A failed ASSERT ends SetUp() and skips the test body, but TearDown() still runs, so it
        // has to cope with a session that was never made.
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"accounts": [
            {"_id": "u-aftab", "mobile": "09120000001", "access_token": "tk-owner"}]})")));
        makeAgency();
        // Has to equal the access_token seeded above, which is how the server's account and the
        // owner in the store belong together.
        owner.accessToken = QStringLiteral("tk-owner");
        signIn(owner);
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
        ASSERT_TRUE(test::showAsRootWindow(window, 1400, 800));
    }
    void TearDown() override
    {
        test::releaseRootWindow(window);
        // A test may end in the dark appearance, so the next one is given the light one back.
        useAppearance(false);
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // A contact of the account, in the store and on the server.
    Contact addContact(const std::string &record)
    {
        boost::json::object parsed = boost::json::parse(record).as_object();
        // The list takes a copy, so the user_ref added on the next line goes to the server's
        // record and not into the one written to the store.
        serverContacts.push_back(parsed);
        serverContacts.back().as_object()["user_ref"] = "u-aftab";
        return ServiceLocator::get<ContactRepository>(hub())->upsertFromJson(parsed);
    }
    // Many contacts of one role in the store only, in one write: "<prefix> <1000 + n>".
    void addContacts(int count, const QString &role, const QString &prefix = QStringLiteral("n"))
    {
        std::vector<Contact> contacts(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Contact &contact = contacts[size_t(i)];
            // With the prefix "seller" the first contact is "seller-0", named "seller 1000".
            // Starting at 1000 keeps the numbers at four digits, so sorting by name keeps the
            // order of creation up to 9000 contacts.
            contact.serverId = prefix + QStringLiteral("-%1").arg(i);
            contact.fullName = prefix + QStringLiteral(" %1").arg(1000 + i);
            contact.mobile = QStringLiteral("0912");
            contact.typeList = QStringList{role};
            contact.user.setTargetId(owner.id);
        }
        ServiceLocator::get<ContactRepository>(hub())->putMany(contacts);
    }
    // Call it after the last addContact(). Clearing the log afterwards makes contactRequests()
    // start from zero.
    void seedServer()
    {
        ASSERT_TRUE(server.seed(boost::json::object{{"data", boost::json::object{{"contact", serverContacts}}}}));
        ASSERT_TRUE(server.clearRequests());
    }
    std::optional<Contact> stored(const QString &serverId)
    {
        return ServiceLocator::get<ContactRepository>(hub())->findByServerId(serverId);
    }
    // The phone book's requests the server received, as "METHOD path body".
    QStringList contactRequests() const
    {
        QStringList out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            const QString path = QString::fromUtf8(r.at("path").as_string().c_str());
            // Matches both "contact" and paths below it such as "contact/c-1". The body is written
            // out as compact JSON in the order of its keys, so tests that compare the text also
            // fix the order of the fields.
            if (path.startsWith(u"contact"))
                out << QString::fromUtf8(r.at("method").as_string().c_str()) + u' ' + path + u' '
                        + QString::fromStdString(boost::json::serialize(r.at("body")));
        }
        return out;
    }
    ModalRoute *topRoute() const { return ModalRoute::topmost(&window); }

    TestClock clock;
    LocalServer server;
    FakeRealtimeChannel channel;
    // Holds a pointer to the channel above and talks to the server, so TearDown() resets it before
    // the server stops.
    std::unique_ptr<ApiSession> session;
    boost::json::array serverContacts;
    // Filled by the session's onMessage; a test can wait for it to see that a call has failed.
    QStringList messages;
    QWidget window;
};

// A contact without a name yields an empty text, so that positions in the result stay those of the
// rows.
inline QStringList namesOf(const std::vector<Contact> &contacts)
{
    QStringList names;
    for (const Contact &contact : contacts)
        names << contact.fullName.value_or(QString());
    return names;
}

} // namespace dv::test
