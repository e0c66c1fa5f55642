/*
 * Sends events to the SMS panel's bloc and checks the requests they cause, their order and exact
 * bodies, and the state published afterwards. Three records keep outcomes apart: errors holds the
 * texts of checks made before sending, messages what the session reports from the server, and
 * published counts the bloc's changes. Most tests call loaded() first, which fills the panel and
 * then clears requests and counter, so that what follows belongs to the event under test.
 */
#include "SmsFixture.h"

#include "settings/sms/SmsPanelBloc.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class SmsPanelBlocTest : public SmsTest {
protected:
    // Made on first use, so a test can change the seed, set a failure or sign out before the bloc
    // exists. The counter is connected before any event is added and so misses no change.
    SmsPanelBloc &bloc()
    {
        if (!m_bloc) {
            m_bloc = std::make_unique<SmsPanelBloc>(*session, hub(), [this](const QString &t) { errors.append(t); });
            QObject::connect(m_bloc.get(), &BlocBase::changed, [this] { ++published; });
        }
        return *m_bloc;
    }
    // Loads the panel and forgets the load's requests.
    void loaded()
    {
        bloc().add(LoadSmsPanel{});
        // A load publishes once, after both of its reads. A failed assertion here ends only this
        // helper, not the test that called it.
        ASSERT_TRUE(waitFor([&] { return published == 1; }));
        ASSERT_TRUE(server.clearRequests());
        published = 0;
    }
    const SmsPanelState &state() { return bloc().state(); }
    QStringList subjects()
    {
        QStringList out;
        // A template without a subject is listed as "-", which keeps its place in the list
        // visible.
        for (const SmsTemplate &entry : state().templates)
            out.append(entry.subject.value_or(u"-"_s));
        return out;
    }
    // The event's request, as "METHOD path body", once the handler has published.
    template <class Event>
    QString sentFor(Event event)
    {
        // Read before the event is added, so a change published during add() itself is counted
        // too.
        const int before = published;
        bloc().add(std::move(event));
        if (!waitFor([&] { return published > before; }))
            return u"nothing published"_s;
        // Gives the first request since the last clearing, so tests clear the requests between two
        // calls. With no request at all it is an empty text.
        return smsRequests().value(0);
    }

    std::unique_ptr<SmsPanelBloc> m_bloc;
    QStringList errors;
    int published = 0;
};

} // namespace

TEST_F(SmsPanelBlocTest, TheLoadReadsTheConfigurationThenTheProviders)
{
    // The status before any event; the load turns it to normal.
    EXPECT_EQ(state().status, SmsProviderStatus::open);
    bloc().add(LoadSmsPanel{});
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    // The order is fixed: configuration first, providers second, even though the panel's name
    // needs both. The configuration says provider 1, and the provider list gives that id its name.
    EXPECT_EQ(smsRequests(), (QStringList{u"GET sms-provider/config -"_s, u"GET sms-provider -"_s}));
    EXPECT_EQ(state().status, SmsProviderStatus::normal);
    EXPECT_EQ(state().activePanelName, u"پیامک یار"_s);
    EXPECT_EQ(state().activeProviderId, 1);
    EXPECT_EQ(state().providers.size(), 2u);
    // The state keeps the server's order and all four templates, including the one without a type
    // and the one of type 11.
    EXPECT_EQ(subjects(), (QStringList{u"معرفی"_s, u"بی نوع"_s, u"تبریک"_s, u"پنهان"_s}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SmsPanelBlocTest, AFailedConfigurationStillShowsTheProviders)
{
    // Only the configuration's GET fails. The load still asks for the providers and publishes, but
    // with no configuration there is no active provider, so the id is -1 and the name the fallback
    // text.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"sms-provider/config","method":"GET","status":500,"message":"خرابی"})")));
    bloc().add(LoadSmsPanel{});
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    EXPECT_EQ(smsRequests(), (QStringList{u"GET sms-provider/config -"_s, u"GET sms-provider -"_s}));
    EXPECT_EQ(state().activePanelName, ActivePanel::kNoPanelText);
    EXPECT_EQ(state().activeProviderId, -1);
    EXPECT_EQ(state().providers.size(), 2u);
    EXPECT_TRUE(state().templates.empty());
    EXPECT_EQ(messages, QStringList{u"خرابی"_s});
}

TEST_F(SmsPanelBlocTest, ADocumentWithoutListsGivesEmptyOnes)
{
    // The panel has neither config nor template, and sms_provider is an object where a list is
    // expected. Both cases have to end as empty lists, not as a failed load.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sms_panel":[{"_id":"p","user_ref":"u-aftab"}],"sms_provider":{}}})")));
    bloc().add(LoadSmsPanel{});
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    EXPECT_EQ(state().activePanelName, ActivePanel::kNoPanelText);
    EXPECT_EQ(state().activeProviderId, -1);
    EXPECT_TRUE(state().providers.empty());
    EXPECT_TRUE(state().configs.empty());
    EXPECT_TRUE(state().templates.empty());
}

TEST_F(SmsPanelBlocTest, TheSaveChecksComeInTheirOrderAndSendNothing)
{
    loaded();
    struct Case {
        const char *what;
        std::function<void()> send;
        QString toast;
    };
    // Each case fills the fields up to the one it expects to be reported. With user name "u" and
    // nothing else, password and sender are both missing, and only the password is named. A single
    // space counts as filled, so the checks do not trim.
    const Case cases[] = {
        {"token first", [&] { bloc().add(SaveSmsTokenConfig{1, {}, {}}); }, SmsPanelBloc::kTokenMissing.toString()},
        {"then the sender", [&] { bloc().add(SaveSmsTokenConfig{1, u"k"_s, {}}); }, SmsPanelBloc::kSenderMissing.toString()},
        {"user name first", [&] { bloc().add(SaveSmsAccountConfig{2, {}, {}, {}}); }, SmsPanelBloc::kUsernameMissing.toString()},
        {"then the password", [&] { bloc().add(SaveSmsAccountConfig{2, u"u"_s, {}, {}}); }, SmsPanelBloc::kPasswordMissing.toString()},
        {"then the sender", [&] { bloc().add(SaveSmsAccountConfig{2, u"u"_s, u"p"_s, {}}); }, SmsPanelBloc::kSenderMissing.toString()},
        {"a blank is no empty text", [&] { bloc().add(SaveSmsAccountConfig{2, u" "_s, u" "_s, {}}); }, SmsPanelBloc::kSenderMissing.toString()},
        {"subject first", [&] { bloc().add(AddSmsTemplate{{}, {}}); }, SmsPanelBloc::kSubjectMissing.toString()},
        {"then the text", [&] { bloc().add(AddSmsTemplate{u"s"_s, {}}); }, SmsPanelBloc::kContentMissing.toString()},
        {"an edit checks the same", [&] { bloc().add(EditSmsTemplate{u"t-1"_s, {}, u"c"_s, 1}); }, SmsPanelBloc::kSubjectMissing.toString()},
        {"and the text", [&] { bloc().add(EditSmsTemplate{u"t-1"_s, u"s"_s, {}, 1}); }, SmsPanelBloc::kContentMissing.toString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        c.send();
        // Read right after sending, with no wait: the checks answer inside add(). Exactly one text
        // is expected, so the first missing field ends the checks.
        EXPECT_EQ(errors, QStringList{c.toast});
    }
    // Pins the text to the letter; its full stop stands at the start of the string.
    EXPECT_EQ(SmsPanelBloc::kSenderMissing, u".لطفا شماره پیامکی را وارد کنید");
    EXPECT_TRUE(smsRequests().isEmpty());
    EXPECT_EQ(published, 0);
}

// The active provider is the one saved last: it goes from 1 to 2 with the first save, and back to
// 1 when provider 1 is saved again.
TEST_F(SmsPanelBlocTest, SavedSettingsGoInTheirKeyOrderAndTheNameFollowsTheNewest)
{
    loaded();
    EXPECT_EQ(sentFor(SaveSmsAccountConfig{2, u"aftab"_s, u"p@ss"_s, u"5000"_s}),
              uR"(POST sms-provider/config {"provider":2,"username":"aftab","password":"p@ss","sender":"5000"})"_s);
    // An accepted save is followed by a new read of the providers, before the state is published.
    EXPECT_EQ(smsRequests().value(1), u"GET sms-provider -"_s);
    EXPECT_EQ(state().activePanelName, u"پیام آوا"_s);
    EXPECT_EQ(state().activeProviderId, 2);
    // The seeded entry of provider 1 and the new one of provider 2: saving one provider does not
    // replace another's entry.
    EXPECT_EQ(state().configs.size(), 2u);

    ASSERT_TRUE(server.clearRequests());
    EXPECT_EQ(sentFor(SaveSmsTokenConfig{1, u"key-2"_s, u"3000"_s}),
              uR"(POST sms-provider/config {"provider":1,"token":"key-2","sender":"3000"})"_s);
    EXPECT_EQ(state().activePanelName, u"پیامک یار"_s);
    EXPECT_EQ(state().activeProviderId, 1);
    // The next sending goes through the newest.
    ASSERT_TRUE(server.clearRequests());
    EXPECT_TRUE(sentFor(SendBulkSms{state().activeProviderId, {u"0912"_s}, u"m"_s}).contains(u"\"provider\":1"_s));
}

TEST_F(SmsPanelBlocTest, ARefusedSaveKeepsThePanel)
{
    loaded();
    // No provider has the id 7, so the server refuses. Nothing is published then, which is why the
    // test waits for the message instead.
    bloc().add(SaveSmsTokenConfig{7, u"k"_s, u"s"_s});
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{u"سامانه پیامکی مورد نظر یافت نشد"_s});
    // Only the POST went out; the read of the providers that follows an accepted save does not
    // happen.
    EXPECT_EQ(smsRequests().size(), 1);
    EXPECT_EQ(state().activeProviderId, 1);
    EXPECT_EQ(published, 0);
}

TEST_F(SmsPanelBlocTest, TemplatesAreAddedEditedAndDeleted)
{
    loaded();
    // The event names no type, and the request carries 10. The expected text is a raw string, so
    // its \r\n are the JSON escapes of the real line break in the content.
    EXPECT_EQ(sentFor(AddSmsTemplate{u"جدید"_s, u"متن\r\n[ownerName]"_s}),
              uR"(POST sms-provider/config/template {"subject":"جدید","content":"متن\r\n[ownerName]","type":10})"_s);
    ASSERT_EQ(state().templates.size(), 5u);
    EXPECT_EQ(state().templates.back().type, 10);

    ASSERT_TRUE(server.clearRequests());
    // The Persian digit in the subject goes out as "2", and the state shows the changed form too.
    // The type is sent as the event gives it.
    EXPECT_EQ(sentFor(EditSmsTemplate{u"t-1"_s, u"معرفی ۲"_s, u"[gender]"_s, 1}),
              uR"(PUT sms-provider/config/template/t-1 {"subject":"معرفی 2","content":"[gender]","type":1})"_s);
    EXPECT_EQ(state().templates.front().subject, u"معرفی 2"_s);
    EXPECT_EQ(state().templates.front().type, 1);

    ASSERT_TRUE(server.clearRequests());
    EXPECT_EQ(sentFor(DeleteSmsTemplate{u"t-3"_s}), u"DELETE sms-provider/config/template/t-3 {}"_s);
    // The edited template keeps its first place and the added one stays last; only t-3 has gone,
    // leaving four of five.
    EXPECT_EQ(subjects(), (QStringList{u"معرفی 2"_s, u"بی نوع"_s, u"پنهان"_s, u"جدید"_s}));
}

TEST_F(SmsPanelBlocTest, TemplateIdsAreOneSegmentAndAnEmptyOneSendsNothing)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sms_panel":[{"_id":"p","user_ref":"u-aftab",
        "template":[{"id":"a/b?c","subject":"s","content":"c","type":10}]}]}})")));
    loaded();
    // The slash becomes %2F and the question mark %3F. Unescaped, the id would split into two path
    // segments and a query, and the request would name another path.
    EXPECT_EQ(sentFor(DeleteSmsTemplate{u"a/b?c"_s}), u"DELETE sms-provider/config/template/a%2Fb%3Fc {}"_s);
    EXPECT_TRUE(state().templates.empty());

    ASSERT_TRUE(server.clearRequests());
    // An empty id would leave the path without its last segment, and ".." would point at the
    // segment above. Escaping does not change dots, so such an id is held back altogether.
    bloc().add(DeleteSmsTemplate{QString()});
    bloc().add(EditSmsTemplate{QString(), u"s"_s, u"c"_s, 10});
    bloc().add(DeleteSmsTemplate{u".."_s});
    // A later call that does go out shows that the three went nowhere.
    bloc().add(DeleteSmsTemplate{u"gone"_s});
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(smsRequests(), QStringList{u"DELETE sms-provider/config/template/gone {}"_s});
    EXPECT_EQ(messages, QStringList{u"قالب مورد نظر یافت نشد"_s});
}

TEST_F(SmsPanelBlocTest, ASendingCarriesWhatItIsGivenAndTheRefusalIsShown)
{
    loaded();
    // The numbers go out as given, the one with a space included, and the placeholder in the text
    // is not filled in on the way.
    EXPECT_EQ(sentFor(SendBulkSms{1, {u"09121111111"_s, u"0912 222"_s}, u"سلام [ownerName]"_s}),
              uR"(POST sms-provider/send {"provider":1,"to":["09121111111","0912 222"],"message":"سلام [ownerName]"})"_s);
    EXPECT_TRUE(messages.isEmpty());

    struct Case {
        SendBulkSms event;
        const char *body;
        QString refusal;
    };
    // The bloc makes no checks of its own for a sending: the id -1, a provider without settings,
    // an empty list and an empty text all reach the server, and its refusal is what the user
    // reads.
    const Case cases[] = {
        {{-1, {u"0912"_s}, u"m"_s}, R"({"provider":-1,"to":["0912"],"message":"m"})", u"لطفا ابتدا تنظیمات پنل پیامکی را انجام دهید."_s},
        {{2, {u"0912"_s}, u"m"_s}, R"({"provider":2,"to":["0912"],"message":"m"})", u"برای این سامانه پیامکی تنظیماتی ثبت نشده است."_s},
        {{1, {}, u"m"_s}, R"({"provider":1,"to":[],"message":"m"})", u"شماره ای برای ارسال وارد نشده است."_s},
        {{1, {u"0912"_s}, QString()}, R"({"provider":1,"to":["0912"],"message":""})", u"متن پیامک خالی است."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(server.clearRequests());
        // Emptied for each case, so that the wait below ends on this case's refusal and not on the
        // last one's.
        messages.clear();
        bloc().add(c.event);
        ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(smsRequests(), QStringList{u"POST sms-provider/send "_s + QString::fromUtf8(c.body)});
        EXPECT_EQ(messages, QStringList{c.refusal});
    }
    // The refusals have left the loaded panel as it was.
    EXPECT_EQ(state().activeProviderId, 1);
    EXPECT_EQ(state().templates.size(), 4u);
}

TEST_F(SmsPanelBlocTest, OverlappingHandlersEachPublishFromTheCurrentState)
{
    loaded();
    // The save waits for the add to be answered first; both results stay.
    ASSERT_TRUE(server.hold(json::parse(R"({"path":"sms-provider/config","until":{"path":"sms-provider/config/template","count":1}})")));
    // Sent first but answered last. If the save built its result from the state it saw at its
    // start, publishing it would drop the template added in between.
    bloc().add(SaveSmsAccountConfig{2, u"u"_s, u"p"_s, u"s"_s});
    bloc().add(AddSmsTemplate{u"همزمان"_s, u"c"_s});
    // One change for each handler; the checks below look at the state after the second.
    ASSERT_TRUE(waitFor([&] { return published == 2; }));
    EXPECT_EQ(state().activeProviderId, 2);
    EXPECT_EQ(subjects().last(), u"همزمان"_s);
}

TEST_F(SmsPanelBlocTest, NobodySignedInSendsNoTokens)
{
    // The session was made while the manager was signed in, so this also shows that it does not
    // hold on to the old token.
    signOut();
    bloc().add(LoadSmsPanel{});
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    EXPECT_EQ(state().activePanelName, ActivePanel::kNoPanelText);
    EXPECT_TRUE(state().providers.empty());
    // Goes through all requests, not just the SMS ones. A missing authorization header is
    // accepted, and so is one that does not end with the manager's token.
    for (const json::value &entry : server.requests()) {
        const json::object &headers = entry.at("headers").as_object();
        const json::value *auth = headers.if_contains("authorization");
        EXPECT_TRUE(!auth || !auth->as_string().ends_with("tok-1"));
    }
}
