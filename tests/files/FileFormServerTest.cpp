/*
 * Drives the file form against a local HTTP server and checks what the server received as well as
 * what the store and the form's state hold afterwards. The registration tests open a form from a
 * query, feed it events through the fixture's helpers, submit, and wait in the event loop for an
 * outcome. The relay tests point an EnvConfig value at the same server, so both the registration
 * and the channel post land in one request log. The last tests run a second bloc, which hides form
 * options, and read the cards back from the repository.
 */
#include "FileFormTestFixture.h"

#include "files/form/FileFormCustomizeBloc.h"
#include "platform/EnvConfig.h"
#include "repositories/FileRepository.h"
#include "repositories/UserRepository.h"
#include "store/entities/Contact.h"
#include "store/entities/PersonalInfo.h"

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// Must stay equal to the token seeded in the channel test, which repeats it inside a raw string
// where this constant can't be used.
constexpr const char *kRelayToken = "relayToken0000000000000000000000042";

// Registration and customisation against the local server, read back from what it received.
class FileFormServerTest : public FileFormTest {
protected:
    void SetUp() override
    {
        // The base stores the agency and signs the owner in first. withServer() then changes
        // baseUrl, which open() hands to each new session, so it has to run before a test opens a
        // form.
        FileFormTest::SetUp();
        withServer();
        // EnvConfig::instance() outlives the test. Without putting this value back in TearDown(),
        // a relay address with this server's port would leak into later tests.
        relayBefore = EnvConfig::instance().value(QString::fromUtf16(kEnvChannelRelayUrl));
    }
    void TearDown() override
    {
        EnvConfig::instance().set(QString::fromUtf16(kEnvChannelRelayUrl), relayBefore);
        FileFormTest::TearDown();
    }

    // A filled sale form: the owner's name and mobile, an area and a price.
    void fill(const char *name = "علی رضایی", const char *mobile = "09121234567")
    {
        // Trade 1 and property 50 are the codes the posted body must carry as trade_ref and type.
        choose(1, 50);
        // An empty string sends no input event at all, so the field stays untouched; the cases
        // with a missing name or mobile rely on this.
        if (*name)
            type("customer", "name_family", u8(name));
        if (*mobile)
            type("customer", "mobile_1", u8(mobile));
        type("meter", "home", u8("100"));
        type("price", "price_1", u8("20"));
    }
    bool submitted()
    {
        // An idle form has busy false too, so the status must also have left normal before this
        // counts as an outcome. It gives false when that does not happen within waitFor()'s 15
        // seconds, which is why callers assert it.
        return waitFor([this] { return !state().busy && state().status != FileStatus::normal; });
    }

    QString relayBefore;
};

// Follows a new file from the form to the request, into the store and back to a fresh form. The
// state keeps savedFileId and savedFileCode of the registered file while its own file is already
// the next one, with id 0.
TEST_F(FileFormServerTest, ANewFileIsPostedAndTheFormStartsAgainDatedNow)
{
    open(u8(R"({"page_type":0})"));
    fill();
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(submitted()) << server.output().toStdString();
    // received() matches the start of a path, so the exact path is asserted separately below.
    const auto posts = received("POST", "property");
    ASSERT_EQ(posts.size(), 1u);
    const json::object &body = posts[0].at("body").as_object();
    EXPECT_EQ(posts[0].at("path"), "property");
    EXPECT_EQ(body.at("trade_ref"), 1);
    EXPECT_EQ(body.at("type"), 50);
    EXPECT_EQ(body.at("customer_ref").at("name_family"), "علی رضایی");
    EXPECT_FALSE(body.contains("send_sms")) << "only when asked for";

    EXPECT_EQ(state().status, FileStatus::inserted);
    ASSERT_TRUE(state().savedFileId);
    const auto stored = repo<FileRepository>()->getById<File>(*state().savedFileId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->serverId, u8("property-1"));
    EXPECT_FALSE(stored->draft);
    EXPECT_EQ(state().savedFileCode, stored->autoCode);
    EXPECT_GT(stored->autoCode, 1000) << "the server's code";
    EXPECT_EQ(state().file->file().date, kNow) << "the next file starts dated now";
    EXPECT_EQ(state().file->file().id, 0);
    // cardKinds() turns a missing code into 0, so the -1 here is a code the card really carries.
    // The cards for trade 1 and property 50 are gone again.
    EXPECT_EQ(cardKinds(), (std::vector<std::pair<qint64, qint64>>{{-1, -1}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The name is checked before the mobile: with both empty, only the toast about the name appears.
// The second half then sends one valid form and adds further events while it is on its way.
TEST_F(FileFormServerTest, TheNameAndTheMobileComeFirstAndASecondTapSendsNothing)
{
    // The three bad numbers fail in different ways: 0912abc3456 holds letters, 0912345678 has ten
    // digits where the accepted 09121234567 has eleven, and 02188776655 has eleven but starts with
    // 021 instead of 09.
    struct Case {
        const char *name;
        const char *mobile;
        QStringView toast;
    };
    // A number that is no mobile counts as none.
    for (const Case &c : {Case{"", "", FileFormBloc::kNameMissingText}, Case{"علی", "", FileFormBloc::kMobileMissingText},
                          Case{"علی", "0912abc3456", FileFormBloc::kMobileMissingText},
                          Case{"علی", "0912345678", FileFormBloc::kMobileMissingText},
                          Case{"علی", "02188776655", FileFormBloc::kMobileMissingText}}) {
        // open() does not clear this list, so the toast of the case before would still be in it.
        toasts.clear();
        open(u8(R"({"page_type":0})"));
        fill(c.name, c.mobile);
        bloc->add(SubmitFileForm{});
        // Checked straight after add() with no wait, so the refusal has to happen within the call
        // itself.
        EXPECT_EQ(toasts, QStringList{c.toast.toString()});
        EXPECT_FALSE(state().busy);
    }

    open(u8(R"({"page_type":0})"));
    fill();
    // Only the fourth option is on, and it is the one that puts send_sms into the body. The
    // channel tests set the first one instead.
    bloc->add(FileFormOptionsChanged{false, false, false, true});
    bloc->add(SubmitFileForm{});
    // Added with no wait in between, so this tap and the draft save arrive while the first
    // registration is still running. Both must be dropped: one POST is received and no draft is
    // stored.
    bloc->add(SubmitFileForm{});
    bloc->add(SaveFileDraft{});
    ASSERT_TRUE(submitted());
    const auto posts = received("POST", "property");
    ASSERT_EQ(posts.size(), 1u) << "one registration";
    EXPECT_EQ(posts[0].at("body").at("send_sms"), true);
    EXPECT_EQ(repo<FileRepository>()->countDrafts(), 0);
    EXPECT_FALSE(state().sendSms) << "the options start again";
}

// What the stored file is decides the request. A registered file goes out as a PUT to
// property/edit/ plus its server id and ends in close; a draft goes out as a POST and ends in
// inserted. In both cases the existing local row is updated.
TEST_F(FileFormServerTest, AnEditedRegisteredFileIsPutAndClosesAnEditedDraftIsRegisteredAsNew)
{
    open(u8(R"({"page_type":0})"));
    fill();
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(submitted());
    // Copied out now, because the next open() destroys the bloc that holds this state.
    const qint64 registered = *state().savedFileId;

    open(FileFormArgs{registered, 2}.toText());
    type("price", "price_1", u8("30"));
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(waitFor([this] { return state().status == FileStatus::close; }));
    const auto puts = received("PUT", "property/edit/");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].at("path"), "property/edit/property-1");
    const auto stored = repo<FileRepository>()->getById<File>(ObjectId(registered));
    EXPECT_EQ(stored->price1, 30) << "the server's answer replaced the local file";
    // 3000 is the area of 100 from fill() times the new price_1 of 30, so the second price has
    // followed the edit as well.
    EXPECT_EQ(stored->price2, 3000);
    EXPECT_EQ(repo<FileRepository>()->getAll<File>().size(), 1u);

    // Nothing is typed into this form before it is submitted, so the stored draft has to bring its
    // own customer name and valid mobile; without them the submit would stop at a toast.
    const File draft = addFile(1, 50, [this](File &f) {
        f.draft = true;
        Contact customer;
        customer.fullName = u8("سیما");
        customer.mobile = u8("09127654321");
        customer.user.setTargetId(owner.id);
        f.customer.setTarget(customer);
    });
    open(FileFormArgs{qint64(draft.id), 2}.toText());
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(submitted());
    // The count covers the whole test: the first registration and this draft make two, and the
    // edit in between was a PUT.
    EXPECT_EQ(received("POST", "property").size(), 2u) << "a draft is new to the server";
    EXPECT_EQ(state().status, FileStatus::inserted);
    const auto now = repo<FileRepository>()->getById<File>(draft.id);
    EXPECT_FALSE(now->draft);
    EXPECT_EQ(now->serverId, u8("property-2")) << "the draft's own row";
}

TEST_F(FileFormServerTest, AFailedRegistrationKeepsTheFormForAnotherTry)
{
    open(u8(R"({"page_type":0})"));
    fill();
    // The planned failure is used up by one request, so the second submit below succeeds without a
    // change to the server.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"property","status":500,"message":"خطای سرور"})")));
    bloc->add(SubmitFileForm{});
    // Waiting for the message alone is not enough: a submit added while the form is still busy is
    // dropped, and the second try would be lost.
    ASSERT_TRUE(waitFor([this] { return !messages.isEmpty() && !state().busy; }));
    EXPECT_EQ(messages, QStringList{u8("خطای سرور")});
    // Trade and price are still there, so the second submit needs no new fill().
    EXPECT_EQ(state().tradeType, 1);
    EXPECT_EQ(state().file->file().price1, 20);
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(submitted());
    EXPECT_EQ(state().status, FileStatus::inserted);
}

// With the channel option on, a submit leads to two requests: the registration and a form-encoded
// post to the relay address. The cases store the channel name without and with "@", and both must
// arrive as "@aftab_homes".
TEST_F(FileFormServerTest, ANewFileGoesToTheOwnersChannelThroughTheRelay)
{
    EnvConfig::instance().set(QString::fromUtf16(kEnvChannelRelayUrl),
                              server.baseUrl() + u8("relay/") + u8(kRelayToken) + u8("/"));
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"relayTokens":["relayToken0000000000000000000000042"]}})")));
    struct Case {
        const char *telegram;
        const char *channel;
    };
    for (const Case &c : {Case{"aftab_homes", "@aftab_homes"}, Case{"@aftab_homes", "@aftab_homes"}}) {
        SCOPED_TRACE(c.telegram);
        PersonalInfo info;
        info.telegram = u8(c.telegram);
        owner.info.setTarget(info);
        repo<UserRepository>()->save(owner);
        // Has the hub read the owner again after the save, so the form opened next meets the new
        // telegram name.
        hub().reloadCurrentUser();
        // The request log runs through both cases. Without clearing it the second case would count
        // two relay posts and two registrations.
        ASSERT_TRUE(server.clearRequests());
        open(u8(R"({"page_type":0})"));
        fill();
        // The three items tell the two requests apart. The sent picture and the sent video make
        // two media_links in the registration, but only the picture becomes a pics[] field for the
        // relay; the item still sending appears in neither.
        auto picture = std::make_shared<MediaItem>();
        picture->url = u8("https://media.example/a.jpg");
        picture->uploadState = MediaItem::kSent;
        auto video = std::make_shared<MediaItem>();
        video->url = u8("https://media.example/b.mp4");
        video->uploadState = MediaItem::kSent;
        auto sending = std::make_shared<MediaItem>();
        sending->localUrl = u8("/p/c.png");
        sending->uploadState = MediaItem::kSending;
        sending->uploading = true;
        // The items go straight into the list that the state points to, with no event, so no
        // upload is needed to get them there.
        state().media->insert(state().media->end(), {picture, video, sending});
        bloc->add(FileFormOptionsChanged{true, false, false, false});
        bloc->add(SubmitFileForm{});
        ASSERT_TRUE(submitted());
        // submitted() only speaks for the registration. The relay post runs on its own and may
        // arrive later, so it gets its own wait.
        ASSERT_TRUE(waitFor([this] { return !received("POST", "/relay/").empty(); }));
        const auto posts = received("POST", "/relay/");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].at("headers").at("content-type"), "application/x-www-form-urlencoded");
        // Each field is a pair of name and value in an array, which keeps the order and would show
        // a repeated name such as pics[] twice.
        const json::array &form = posts[0].at("form").as_array();
        std::vector<std::string> names;
        for (const json::value &field : form)
            names.emplace_back(field.at(0).as_string());
        EXPECT_EQ(names, (std::vector<std::string>{"channel", "text", "pics[]"})) << "one field per picture";
        EXPECT_EQ(form.at(0).at(1), c.channel) << "\"@\" once";
        EXPECT_EQ(form.at(2).at(1), "https://media.example/a.jpg");
        EXPECT_NE(std::string(form.at(1).at(1).as_string()).find("کد : "), std::string::npos);
        const auto registered = received("POST", "property");
        ASSERT_EQ(registered.size(), 1u);
        EXPECT_EQ(registered[0].at("body").at("media_links").as_array().size(), 2u) << "the uploading picture is left out";
    }
}

// Calls the relay post directly, with no form or session in between. The result is true once a
// whole answer has come, whatever it says, and false otherwise. QCoro::waitFor runs the event loop
// until the coroutine ends, so a bound that failed to work would leave the test waiting.
TEST_F(FileFormServerTest, ARelayWithoutAWholeAnswerIsAFailureWithinItsBounds)
{
    // The relay's own bounds, made small: the same road as its real ones.
    const ApiClient::Limits limits{.maxAnswerBytes = 1 << 20, .transferTimeoutMs = 200};
    struct Case {
        const char *name;
        const char *base; // after the server's address; nullptr: no relay address
        const char *plan; // what the relay's path does instead of answering, if anything
        bool answered;
    };
    // The silent answers are ended by the 200 ms limit, while the endless one keeps sending and is
    // ended by the cap of 1 << 20, or 1,048,576, bytes.
    const Case cases[] = {
        {"no relay address: nothing is sent", nullptr, nullptr, false},
        {"a refusal is an answer too", "relay/wrong/", nullptr, true},
        {"no answer at all: the time-out", "v1/", R"({"path":"channel_api.php","hang":true})", false},
        {"half an answer, then silence: the time-out", "v1/", R"({"path":"channel_api.php","stream":"stall"})", false},
        {"an answer that never ends: cut at the cap", "v1/", R"({"path":"channel_api.php","stream":"endless"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plan) {
            ASSERT_TRUE(server.fail(json::parse(c.plan)));
        }
        const QString base = c.base ? server.baseUrl() + u8(c.base) : QString();
        EXPECT_EQ(QCoro::waitFor(PropertyApi::postToChannelRelay(base, u8("@c"), {}, u8("t"), limits)), c.answered);
    }
    const auto faults = server.send("GET", u8("__control/state")).json().at("data");
    EXPECT_EQ(faults.at("endlessOpen"), false);
    // The server counts what it wrote, which may exceed what the client took in because of the
    // buffers between them. The bound is therefore 32 MiB although the cap is only 1 MiB.
    EXPECT_LT(faults.at("endlessSent").to_number<std::int64_t>(), 32 << 20)
        << "the endless answer was held back while it was read, not taken in until the cap was seen";
}

// Meets the endless answer through a real submit and with the form's own kRelayLimits. The
// registration has to finish as inserted, with its code and without a message, whatever becomes of
// the relay post.
TEST_F(FileFormServerTest, ARelayThatNeverEndsItsAnswerLeavesTheRegistrationStandingAndIsCut)
{
    EnvConfig::instance().set(QString::fromUtf16(kEnvChannelRelayUrl), server.baseUrl() + u8("v1/"));
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"channel_api.php","stream":"endless"})")));
    PersonalInfo info;
    info.telegram = u8("aftab_homes");
    owner.info.setTarget(info);
    repo<UserRepository>()->save(owner);
    hub().reloadCurrentUser();
    open(u8(R"({"page_type":0})"));
    fill();
    bloc->add(FileFormOptionsChanged{true, false, false, false});
    bloc->add(SubmitFileForm{});
    ASSERT_TRUE(submitted());
    EXPECT_EQ(state().status, FileStatus::inserted);
    EXPECT_TRUE(state().savedFileCode);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // The post goes on by itself and ends at the client's cap.
    const auto faults = [this] { return server.send("GET", u8("__control/state")).json().at("data"); };
    // The key may still be absent when the first poll asks, and at() throws on a missing key, so
    // contains() has to come first.
    ASSERT_TRUE(waitFor([&] {
        const auto data = faults();
        return data.as_object().contains("endlessOpen") && data.at("endlessOpen") == false;
    }));
    // The same 32 MiB of slack for buffered bytes, here on top of the form's real cap.
    EXPECT_LT(faults().at("endlessSent").to_number<std::int64_t>(), PropertyApi::kRelayLimits.maxAnswerBytes + (32 << 20));
    EXPECT_TRUE(messages.isEmpty()) << "the relay tells the user nothing";

    // And the form registers the next file as before.
    fill();
    bloc->add(SubmitFileForm{});
    // The form was not opened again, so its status may still be inserted from the first file and
    // submitted() could be satisfied too early. The second POST proves a new registration.
    ASSERT_TRUE(waitFor([this] { return received("POST", "property").size() == 2u && !state().busy; }));
    EXPECT_EQ(state().status, FileStatus::inserted);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The chips of one title, in the order the page lists them.
std::vector<std::string> toggleTitles(const FormCard &card)
{
    std::vector<std::string> out;
    // A hidden chip stays in the result with a mark, so one comparison covers titles, order and
    // flags. A chip without a title gives an empty string.
    for (const auto &toggle : card.toggles.items())
        out.push_back(toggle->title.value_or(QString()).toStdString() + (toggle->hidden ? " (hidden)" : ""));
    return out;
}

// Follows hidden chips from the customise page to the server, into the stored user and out again
// through cardsForTrade(), which leaves them out. A second bloc then undoes it all.
TEST_F(FileFormServerTest, HiddenOptionsAreSentAsTheFormSettingAndLeaveTheForm)
{
    open(u8(R"({"page_type":0})"));
    FileFormCustomizeBloc customize(*session, hub());
    customize.add(FormCustomizeLoadRequested{});
    ASSERT_EQ(customize.state().status, FormStatus::normal);
    std::vector<std::string> titles;
    for (const FormCard &card : *customize.state().allCards)
        titles.push_back(card.title->toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"نوع ملک", "اتاق خواب", "امکانات", "کاربری"})) << "each title once";
    // This reference is used again after the search, so the search may refill shownCards but must
    // leave the cards of allCards in place. The card is const, yet the flags of its chips can
    // still be written through it.
    const FormCard &features = customize.state().allCards->at(2);
    EXPECT_EQ(toggleTitles(features), (std::vector<std::string>{"آسانسور", "پارکینگ", "انباری"}))
        << "the union of every trade's chips";

    // Only a part of the chip title "انباری", so a partial match on a chip must bring up its card.
    // The event carries no text; the bloc reads it from the controller.
    customize.state().searchController->setText(u8("انبار"));
    customize.add(FormCustomizeSearchChanged{});
    ASSERT_EQ(customize.state().shownCards->size(), 1u);
    EXPECT_EQ(customize.state().shownCards->at(0).toggles.size(), 3u) << "a found card keeps all its chips";

    // The page flips the flags in place.
    features.toggles[0].hidden = true;
    features.toggles[1].hidden = true;
    customize.state().allCards->at(0).toggles[1].hidden = true;  // land
    customize.add(FormCustomizeSaveRequested{});
    ASSERT_TRUE(waitFor([&] { return customize.state().status == FormStatus::close; }));
    const auto puts = received("PUT", "account/setting");
    ASSERT_EQ(puts.size(), 1u);
    // The value is a JSON array written as text inside the JSON body, hence the escaped quotes.
    // Entries follow the order of the cards, so property chip 53 comes before features 701 and 702
    // although its flag was set last.
    EXPECT_EQ(json::serialize(puts[0].at("body")),
              R"({"setting":{"key":"form","value":"[{\"key\":53,\"parent_key\":\"property\"},{\"key\":701,\"parent_key\":\"feature\"},{\"key\":702,\"parent_key\":\"feature\"}]"}})");
    // The owner's account was seeded first, so it is the one at index 0.
    const auto served = server.send("GET", u8("/__control/state")).json();
    EXPECT_EQ(served.at("accounts").at(0).at("setting").at("form"), puts[0].at("body").at("setting").at("value"))
        << "back in the account record";

    const auto cards = repo<FormCardRepository>();
    const auto titled = [&](qint64 trade, qint64 property) {
        std::vector<std::string> out;
        for (const FormCard &card : cards->cardsForTrade(trade, property))
            out.push_back(card.title && !card.title->isEmpty() ? card.title->toStdString() : "-");
        return out;
    };
    EXPECT_EQ(titled(1, 50), (std::vector<std::string>{"-", "اتاق خواب"})) << "a titled card left without chips goes";
    // The features card of trade 2 still has a chip that is not hidden, so it stays, while trade 1
    // has lost all of its feature chips and the card with them.
    EXPECT_EQ(titled(2, 50), (std::vector<std::string>{"-", "اتاق خواب", "امکانات"}));
    EXPECT_EQ(cards->cardsForTrade(10, 50).at(2).toggles.size(), 1u) << "the archive hides the same";
    EXPECT_EQ(cards->cardsForTrade(1, -1).at(0).toggles.size(), 2u) << "land is no longer offered";

    // Showing everything again sends an empty list.
    FileFormCustomizeBloc again(*session, hub());
    // A new bloc starts from what was saved, so the hidden marks checked next can't come from the
    // first page's memory.
    again.add(FormCustomizeLoadRequested{});
    EXPECT_EQ(toggleTitles(again.state().allCards->at(2)),
              (std::vector<std::string>{"آسانسور (hidden)", "پارکینگ (hidden)", "انباری"}));
    for (const FormCard &card : *again.state().allCards) {
        for (const auto &toggle : card.toggles.items())
            toggle->hidden = false;
    }
    again.add(FormCustomizeSaveRequested{});
    ASSERT_TRUE(waitFor([&] { return again.state().status == FormStatus::close; }));
    // Both saves are in the log by now, oldest first, so back() is the second one.
    EXPECT_EQ(received("PUT", "account/setting").back().at("body").at("setting").at("value"), "[]");
    EXPECT_EQ(titled(1, 50), (std::vector<std::string>{"-", "اتاق خواب", "امکانات"}));
    EXPECT_TRUE(repo<UserRepository>()->findCurrentUser()->invisibleToggles.isEmpty());
}

// A refused save must change nothing that lasts: the page stays open and the stored user still has
// no hidden chips, although the flag was already set on the page.
TEST_F(FileFormServerTest, AFailedSaveKeepsTheHiddenOptionsAndThePage)
{
    open(u8(R"({"page_type":0})"));
    FileFormCustomizeBloc customize(*session, hub());
    customize.add(FormCustomizeLoadRequested{});
    customize.state().allCards->at(2).toggles[0].hidden = true;
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"account/setting","status":500,"message":"خطا"})")));
    customize.add(FormCustomizeSaveRequested{});
    // The status is expected to be normal after the failure just as after loading, so it can't
    // show that the answer has come; the message can.
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(customize.state().status, FormStatus::normal);
    EXPECT_TRUE(repo<UserRepository>()->findCurrentUser()->invisibleToggles.isEmpty());
}

} // namespace
