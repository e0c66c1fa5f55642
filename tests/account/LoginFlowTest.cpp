/*
 * Takes the login page through mobile number, code, chooser and sign-in against the local server.
 * Tests act by typing and clicking in the view or by adding events to the bloc, then read the
 * page's state, the collected messages and toasts, the stored users and the requests the server
 * recorded. The usual order is to open the page, advance the clock by the panel wait, act, and let
 * until() wait for the answer. Session, server and clock outlive a page, so tests that loop over
 * cases drop the page after each round and clear what the next round counts.
 */
#include "LoginFixture.h"

#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace dv {
namespace {

using test::LoginTest;

TEST_F(LoginTest, TheMobileStepComesAfterThePanelWaitWithZeroNineLocked)
{
    open(false);
    // Stops one step short of the wait to pin the boundary: nothing may show at kPanelWaitMs - 1,
    // and the next advance of 1 brings the step.
    clock.advance(LoginBloc::kPanelWaitMs - 1);
    EXPECT_EQ(state().status, LoginStatus::init);
    EXPECT_FALSE(state().mobileStepVisible);
    clock.advance(1);
    EXPECT_EQ(state().status, LoginStatus::normal);
    EXPECT_TRUE(state().mobileStepVisible);
    // The row holds the prefix before anything is typed. This is why typeMobile() starts at box 2
    // and takes the last nine digits.
    EXPECT_EQ(view().mobileBoxes()->input()->code(), QStringLiteral("09"));
    EXPECT_TRUE(view().mobileBoxes()->box(1)->isReadOnly());
    EXPECT_FALSE(view().mobileBackButton()->isVisibleTo(view().mobilePanel()));
}

TEST_F(LoginTest, OnlyElevenCharactersAskForACode)
{
    struct Case {
        const char *lastDigits;
        bool asks;
    };
    // The prefix counts towards the eleven: 09 with the eight digits 12000000 makes ten and is
    // refused, while 09 with 120000001 makes 09120000001, the seeded manager's number.
    const Case cases[] = {{"12000000", false}, {"120000001", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastDigits);
        // Both lists live in the fixture, so the refused round's toast would otherwise fail the
        // isEmpty() check of the next one.
        server.clearRequests();
        toasts.clear();
        open(false);
        clock.advance(LoginBloc::kPanelWaitMs);
        typeMobile(QString::fromUtf8(c.lastDigits));
        // Filling the last box asks nothing by itself: the button does.
        EXPECT_FALSE(state().loading);
        QTest::mouseClick(view().requestButton(), Qt::LeftButton);
        if (c.asks) {
            ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
            EXPECT_EQ(state().mobile, QStringLiteral("09120000001"));
            EXPECT_FALSE(state().mobileStepVisible);
            const auto asked = requestsTo("auth/request-code");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].at("body"), json::parse(R"({"mobile": "09120000001"})"));
            EXPECT_TRUE(toasts.isEmpty());
        } else {
            // The toast is checked straight after the click, without until(): the refusal is made
            // locally and no request goes out.
            EXPECT_EQ(toasts, QStringList{LoginBloc::kInvalidMobileText.toString()});
            EXPECT_TRUE(state().mobileStepVisible);
            EXPECT_TRUE(requestsTo("auth/request-code").empty());
        }
        // open() builds the new page before its assignment destroys the old one, so without this
        // reset two pages would share the session for a moment.
        page.reset();
    }
}

TEST_F(LoginTest, AnUnknownNumberStaysOnTheMobileStepWithTheServersMessage)
{
    open(false);
    clock.advance(LoginBloc::kPanelWaitMs);
    page->bloc().add(LoginCodeRequested{QStringLiteral("09350000000")});
    // until() tests its condition before it waits, so this depends on loading being set by the
    // time add() returns.
    ASSERT_TRUE(until([&] { return !state().loading; }));
    // The server's own texts come through the session's onMessage into messages; texts chosen by
    // the page go to toasts.
    EXPECT_EQ(messages, QStringList{QStringLiteral("کاربری با این شماره یافت نشد")});
    EXPECT_TRUE(state().mobileStepVisible);
    EXPECT_FALSE(state().codeStepVisible);
}

TEST_F(LoginTest, AWrongCodeKeepsTheCodeStepWithTheServersMessage)
{
    open(false);
    clock.advance(LoginBloc::kPanelWaitMs);
    page->bloc().add(LoginCodeRequested{QString::fromUtf8(kManager)});
    ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
    settlePanels();
    typeCode(QStringLiteral("000000")); // the sixth digit submits
    // Loading alone could be false before the request starts, and the message alone does not show
    // that the page has finished with the answer.
    ASSERT_TRUE(until([&] { return !messages.isEmpty() && !state().loading; }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("کد وارد شده صحیح نیست")});
    EXPECT_TRUE(state().codeStepVisible);
    EXPECT_FALSE(state().chooserVisible);
    EXPECT_EQ(state().code, QStringLiteral("000000"));
    // Six keystrokes give one request, so the earlier digits submit nothing.
    EXPECT_EQ(requestsTo("auth/verify-code").size(), 1u);
}

TEST_F(LoginTest, TheChooserOffersTheAccountAndTheMemberships)
{
    struct Case {
        const char *mobile;
        QStringList firstLines;
    };
    // The tiles follow from the seed: m1 has an account and no membership, p4 has an account and
    // the type 2 row mm4, and a1 is itself a membership row with no account beside it. The order
    // counts too, as other tests click tiles by index.
    const Case cases[] = {
        {kManager, {QStringLiteral("حساب شخصی")}},
        {kDual, {QStringLiteral("حساب شخصی"), QStringLiteral("کاربر بنگاه | معاون")}},
        {kAgent, {QStringLiteral("کاربر بنگاه | مشاور")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mobile);
        reachChooser(c.mobile);
        QStringList firstLines;
        for (const auto *tile : view().tiles())
            firstLines << tile->lines().value(0);
        EXPECT_EQ(firstLines, c.firstLines);
        // The expected height is worked out from the number of memberships, the measured one from
        // the laid-out widgets. A change to the tiles' size or the panel's widgets has to be
        // matched in chooserHeight().
        EXPECT_EQ(chooserContentHeight(), chooserHeight(int(state().agentLinks->size()), false));
        page.reset();
    }
}

TEST_F(LoginTest, AVerificationWithoutDataEndsTheWaitWithTheGenericError)
{
    open(false);
    clock.advance(LoginBloc::kPanelWaitMs);
    page->bloc().add(LoginCodeRequested{QString::fromUtf8(kManager)});
    ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
    // The status is a success and just the data is absent, so the error has to come from reading
    // the body. The answer is set up before the event that sends the request.
    ASSERT_TRUE(server.fail(json::parse(
        R"({"path": "auth/verify-code", "status": 200, "body": {"statusCode": 200, "message": "OK", "timestamp": 1}})")));
    page->bloc().add(LoginCodeSubmitted{QStringLiteral("123456")});
    ASSERT_TRUE(until([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{LoginBloc::kReadErrorText.toString()});
    EXPECT_FALSE(state().loading);
    EXPECT_TRUE(state().codeStepVisible);
}

// The body of the one "auth/login" request, and its bearer.
struct LoginRequest {
    json::object body;
    QString bearer;
};

class LoginChoiceTest : public LoginTest {
protected:
    // Expects one login since the requests were last cleared. EXPECT_EQ does not end the function,
    // and ASSERT_EQ cannot be used where a value is returned, so the early return keeps sent[0]
    // from being read on an empty array.
    LoginRequest sentLogin()
    {
        const auto sent = requestsTo("auth/login");
        EXPECT_EQ(sent.size(), 1u);
        if (sent.empty())
            return {};
        const auto &request = sent[0].as_object();
        return {request.at("body").as_object(),
                toQString(request.at("headers").at("authorization").as_string())};
    }
    // A Boost.JSON object iterates in insertion order, so comparing these keys with a list checks
    // their order as well, and an extra key fails the test.
    static std::vector<std::string> keysOf(const json::object &object)
    {
        std::vector<std::string> keys;
        for (const auto &entry : object)
            keys.emplace_back(entry.key());
        return keys;
    }
};

TEST_F(LoginChoiceTest, AnAgentSignsInWithTheAgencysIdHisOwnIdAndHisStoredPair)
{
    // The person was signed in as the agency's vice-manager before, and is also an owner.
    const User agency = stored("m1", UserType::user);
    // Two rows share the server id p4 and differ in type and parent. A lookup by server id alone
    // could pick the person's own row and send at-own.
    User earlier = stored("p4", UserType::agent, &agency);
    earlier.accessToken = QStringLiteral("at-mm4");
    earlier.refreshToken = QStringLiteral("rt-mm4");
    // stored() has already saved the row, so tokens set afterwards need this second save to reach
    // the store.
    users().save(earlier);
    User own = stored("p4", UserType::user);
    own.accessToken = QStringLiteral("at-own");
    users().save(own);

    reachChooser(kDual);
    ASSERT_EQ(view().tiles().size(), 2u);
    // Tile 0 is the person's own account; tile 1 is the membership.
    QTest::mouseClick(view().tiles()[1], Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state().status == LoginStatus::navigateToCloud; }));

    const LoginRequest sent = sentLogin();
    EXPECT_EQ(keysOf(sent.body), (std::vector<std::string>{"user_id", "mobile", "device", "agent_id", "code"}));
    // user_id carries the agency and agent_id the person, although it is the person who signs in.
    EXPECT_EQ(sent.body.at("user_id"), "m1");
    EXPECT_EQ(sent.body.at("agent_id"), "p4");
    EXPECT_EQ(sent.body.at("mobile"), kDual);
    EXPECT_EQ(sent.body.at("code"), "123456");
    EXPECT_EQ(keysOf(sent.body.at("device").as_object()),
              (std::vector<std::string>{"app", "model", "os", "version", "platform", "deviceId"}));
    EXPECT_EQ(sent.bearer, QStringLiteral("Bearer at-mm4"));

    // The earlier agent row, under the agency, signed in and current with the new pair.
    const auto current = session->store().currentUser();
    ASSERT_TRUE(current);
    // The sign-in updates the existing row: the local id is unchanged and no second agent row
    // becomes current.
    EXPECT_EQ(current->id, earlier.id);
    EXPECT_EQ(current->userType, UserType::agent);
    EXPECT_EQ(current->parent.targetId(), ObjectId(agency.id));
    EXPECT_EQ(current->agentType, AgentType::viceManager);
    EXPECT_TRUE(current->loggedIn);
    // The new token belongs to the membership mm4, not to the person p4. An unknown token would
    // give an empty string and fail here.
    EXPECT_EQ(holderOfToken(current->accessToken.value_or(QString())), QStringLiteral("mm4"));
    // Read again from the store, because the local copy would not show a change made by the
    // sign-in.
    const auto reread = users().getById<User>(ObjectId(own.id));
    EXPECT_FALSE(reread->current);
    EXPECT_EQ(reread->accessToken, QStringLiteral("at-own"));
}

TEST_F(LoginChoiceTest, TheOwnersSyncDecidesWhereTheSignInLeads)
{
    struct Case {
        bool synced;
        LoginStatus status;
    };
    for (const Case c : {Case{false, LoginStatus::navigateToCloud}, Case{true, LoginStatus::navigateToHome}}) {
        SCOPED_TRACE(c.synced);
        // Removes the user the previous round signed in, so this round starts with the owner row
        // alone and nobody current.
        session->store().reset();
        User owner = stored("m1", UserType::user);
        owner.syncData = c.synced;
        users().save(owner);
        server.clearRequests();
        reachChooser(kManager);
        QTest::mouseClick(view().tiles()[0], Qt::LeftButton);
        ASSERT_TRUE(until([&] { return state().status == c.status; }));
        // Loading stays on once the page is navigating away; after a failed sign-in it goes back
        // to false.
        EXPECT_TRUE(state().loading);
        const LoginRequest sent = sentLogin();
        EXPECT_EQ(keysOf(sent.body), (std::vector<std::string>{"user_id", "mobile", "device", "code"}));
        // A first sign-in of the account has no pair to send.
        EXPECT_EQ(sent.bearer, QStringLiteral("Bearer"));
        const auto current = session->store().currentUser();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->id, owner.id);
        EXPECT_EQ(holderOfToken(current->accessToken.value_or(QString())), QStringLiteral("m1"));
        ASSERT_NE(view().destination(), nullptr);
        EXPECT_FALSE(view().mobilePanel()->isVisible());
        page.reset();
    }
}

TEST_F(LoginChoiceTest, AnAnswerForAnotherAccountStoresNothing)
{
    reachChooser(kManager);
    // Set up once the chooser is showing. The body is complete, with tokens, but names a1 where m1
    // was chosen, so the mismatch is what has to stop it.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "auth/login", "status": 200, "body": {"statusCode": 200,
        "message": "OK", "timestamp": 1, "data": {"account": {"_id": "a1", "mobile": "09120000002"},
        "agent": null, "access_token": "x", "refresh_token": "y"}}})")));
    QTest::mouseClick(view().tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{LoginBloc::kReadErrorText.toString()});
    EXPECT_FALSE(session->store().currentUser().has_value());
    // SetUp leaves the store empty, so a count of zero shows that neither the chooser nor the
    // refused sign-in wrote a row.
    EXPECT_EQ(users().box<User>().count(), 0u);
    EXPECT_FALSE(state().loading);
    EXPECT_TRUE(state().chooserVisible);
}

TEST_F(LoginChoiceTest, AddingAnAccountListsEachSignedInNumberOnceAndSignsInWithoutCode)
{
    // This local hides the fixture's users() for the rest of the test.
    auto &users = *ServiceLocator::get<UserRepository>(session->store());
    // Two signed-in rows of the manager's number (the owner and an old agent row) and the agent.
    const User owner = signedInManager();
    User twin = owner;
    // With id 0 save() adds a new row; keeping the copied id would overwrite the owner instead.
    twin.id = 0;
    twin.serverId = QStringLiteral("m1-old");
    twin.current = false;
    users.save(twin);

    open(true);
    clock.advance(LoginBloc::kPanelWaitMs);
    // Adding an account opens on the chooser in place of the mobile step, after the same panel
    // wait.
    EXPECT_TRUE(state().chooserVisible);
    EXPECT_TRUE(state().addAccount);
    ASSERT_TRUE(until([&] { return !state().loading; }));
    const auto asked = requestsTo("account/mine");
    ASSERT_EQ(asked.size(), 1u);
    // Both stored rows carry this number, yet it is asked for once, with the current account's
    // token.
    EXPECT_EQ(asked[0].at("body"), json::parse(R"({"mobile": ["09120000001"]})"));
    EXPECT_EQ(asked[0].at("headers").at("authorization"), "Bearer at-m1");
    ASSERT_EQ(view().tiles().size(), 1u);
    EXPECT_TRUE(view().chooserBackButton()->isVisibleTo(view().chooserPanel()));
    settlePanels();

    QTest::mouseClick(view().tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(until([&] { return state().status == LoginStatus::navigateToCloud; }));
    const LoginRequest sent = sentLogin();
    // There is no code key: the owner's stored token, sent as the bearer, takes its place.
    EXPECT_EQ(keysOf(sent.body), (std::vector<std::string>{"user_id", "mobile", "device"}));
    EXPECT_EQ(sent.bearer, QStringLiteral("Bearer at-m1"));
    EXPECT_TRUE(requestsTo("auth/request-code").empty());
}

TEST_F(LoginTest, ResendingEmptiesTheCodeEvenWhenTheRequestFails)
{
    reachChooser(kManager);
    page->bloc().add(LoginMobileEditRequested{QString::fromUtf8(kManager)});
    clock.advance(LoginBloc::kPanelWaitMs);
    EXPECT_TRUE(state().mobileStepVisible);
    // Going back to the mobile step unsets the code and the accounts, so the next round does not
    // start from the old ones.
    EXPECT_FALSE(state().code.has_value());
    EXPECT_FALSE(state().accounts.has_value());
    page->bloc().add(LoginCodeRequested{QString::fromUtf8(kManager)});
    ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
    page->bloc().add(LoginCodeSubmitted{QStringLiteral("000000")});
    ASSERT_TRUE(until([&] { return !state().loading; }));
    // Set up after the second code request has been answered, so that the resend is the one to
    // fail.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "auth/request-code", "status": 500})")));
    QTest::mouseClick(view().resendLink(), Qt::LeftButton);
    // Checked before any wait: the click itself empties the code, not the answer. An unset
    // optional does not equal QString(), so the code must be present and empty here, unlike after
    // the edit above.
    EXPECT_EQ(state().code, QString());
    EXPECT_EQ(view().codeBoxes()->input()->code(), QString());
    ASSERT_TRUE(until([&] { return !state().loading; }));
    EXPECT_TRUE(state().codeStepVisible);
    // The resent text must not appear after a failure; other toasts are allowed.
    EXPECT_FALSE(toasts.contains(LoginBloc::kCodeResentText.toString()));
}

} // namespace
} // namespace dv
