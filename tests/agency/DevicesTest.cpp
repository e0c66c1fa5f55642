/*
 * Runs the devices page against the fixture's server and checks whose devices it lists and what a
 * sign-out sends. A page test opens the page with a JSON query, lets its bloc settle, and then
 * looks at the ids in the state and the calls the server logged. An empty query means the
 * signed-in user's own devices, and a user_id means those of a member. Two plain tests at the end
 * cover the platform icon and the reading of a device record, and need no page.
 */
#include "AgencyFixture.h"

#include "agency/DevicesPage.h"
#include "common/dialogs/Sheets.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class DevicesTest : public AgencyTest {
protected:
    // Waits until the bloc is normal. A failed read ends there too, with an empty list, so the
    // failure test can open the page the same way.
    DevicesPage *open(const QString &query)
    {
        page = show(new DevicesPage(*session, hub(), query, &window));
        EXPECT_TRUE(waitFor([&] { return page->bloc().state().status == DeviceStatus::normal; }));
        return page;
    }
    // Reads the bloc's state, not the cards. A device without an id still gives an entry, an empty
    // one, so positions match those askSignOut() takes.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const AccountDevice &device : page->bloc().state().devices)
            ids.append(device.id.value_or(QString()));
        return ids;
    }
    // Goes through the question sheet as a user would. The index counts in the list as it is now,
    // so after signing out index 0 the next device sits at 0. It waits for the list to shrink,
    // which a refused sign-out never does.
    void signOutAt(int index)
    {
        const auto before = shownIds().size();
        page->askSignOut(index);
        auto *question = qobject_cast<MessageSheetRoute *>(ModalRoute::topmost(&window));
        ASSERT_TRUE(question);
        // Copied before the answer, so that a test can still read the texts once the question is
        // done with.
        lastQuestion = question->sheet();
        question->sheet().firstAction();
        ASSERT_TRUE(waitFor([&] { return shownIds().size() < before; }));
    }

    QPointer<DevicesPage> page;
    MessageSheet lastQuestion;
};

} // namespace

TEST_F(DevicesTest, TheManagersOwnDevicesComeFromTheAccountAndSignOutWithoutAMember)
{
    open(u"{}"_s);
    ASSERT_EQ(requestsTo("account/device", "GET").size(), 1u);
    EXPECT_EQ(page->title(), u"دستگاه های من"_s);
    EXPECT_EQ(shownIds(), QStringList({u"d-1"_s, u"d-2"_s}));
    const AccountDevice &android = page->bloc().state().devices[1];
    // Numbers written as reals read as their whole part.
    EXPECT_EQ(android.platform, 128);
    EXPECT_EQ(android.lastSeen, 1716600000000);
    EXPECT_FALSE(android.os);
    ASSERT_EQ(page->cards().size(), 2);

    signOutAt(0);
    EXPECT_EQ(lastQuestion.title, u"آیا مطمئن هستید؟"_s);
    EXPECT_EQ(lastQuestion.message, DevicesPage::kOwnSignOutText.toString());
    EXPECT_TRUE(lastQuestion.animationFile->endsWith(u"/lottie/anim_log_out.json"_s));
    // Signing out an own device names the device alone; agent_id goes along only when the manager
    // acts for a member.
    EXPECT_EQ(bodyOf(requestsTo("account/device_remove", "DELETE")[0]), R"({"device_id":"d-1"})");
    // The last device signed out leaves an empty list.
    signOutAt(0);
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_TRUE(page->cards().isEmpty());
}

TEST_F(DevicesTest, AMemberReadsItsOwnDevicesThroughTheAgencyAndSignsOutAsItself)
{
    signIn(agent);
    open(u"{}"_s);
    EXPECT_TRUE(requestsTo("account/device", "GET").empty());
    const auto reads = requestsTo("agency/device/a-reza", "GET");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].at("headers").as_object().at("authorization"), "Bearer tok-r");
    EXPECT_EQ(page->title(), u"دستگاه های من"_s);
    EXPECT_EQ(shownIds(), QStringList({u"d-r1"_s, u"d-r2"_s}));
    signOutAt(1);
    EXPECT_EQ(bodyOf(requestsTo("account/device_remove", "DELETE")[0]), R"({"device_id":"d-r2"})");
    EXPECT_EQ(lastQuestion.message, DevicesPage::kOwnSignOutText.toString());
}

TEST_F(DevicesTest, TheManagerReadsAMembersDevicesAndSignsThemOutForIt)
{
    // The query carries the local numeric id, while the address asked below uses the member's
    // server id, a-reza.
    open(QString::fromStdString(R"({"user_id":)" + std::to_string(agent.id) + "}"));
    ASSERT_EQ(requestsTo("agency/device/a-reza", "GET").size(), 1u);
    EXPECT_EQ(page->title(), u"دستگاه های رضا محمدی"_s);
    signOutAt(0);
    EXPECT_EQ(lastQuestion.message, DevicesPage::kMemberSignOutText.toString());
    EXPECT_EQ(bodyOf(requestsTo("account/device_remove", "DELETE")[0]), R"({"device_id":"d-r1","agent_id":"a-reza"})");
    EXPECT_EQ(shownIds(), QStringList{u"d-r2"_s});
}

TEST_F(DevicesTest, AMemberNoLongerStoredShowsNothingAndAsksNobody)
{
    // No stored user has this id, so the page settles without a user and without a call.
    open(u"{\"user_id\":99999}"_s);
    EXPECT_FALSE(page->bloc().state().shownUser);
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(agencyCalls(), 0u);
}

TEST_F(DevicesTest, AFailedListShowsAnEmptyPageAndAFailedSignOutKeepsTheCard)
{
    // Must be set before open(), which starts the read.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"account/device","status":500,"message":"سرور در دسترس نیست"})")));
    open(u"{}"_s);
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(messages, QStringList{u"سرور در دسترس نیست"_s});

    // The failure served one read only: the second page lists both devices.
    delete page;
    open(u"{}"_s);
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"account/device_remove","status":400,"message":"خروج ممکن نیست"})")));
    // Added straight to the bloc, past the question. The wait below is for a second message, since
    // the failed list already left one.
    page->bloc().add(DeviceRemoveRequested{0});
    ASSERT_TRUE(waitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(shownIds(), QStringList({u"d-1"_s, u"d-2"_s}));
}

TEST(DeviceCardIcons, ThePlatformGivesTheIconAnUnknownOneTheAccount)
{
    struct Case { std::optional<qint64> platform; const char *icon; };
    const Case cases[] = {{64, "laptop"}, {128, "android"}, {256, "appleIos"}, {512, "account"}, {0, "account"}, {std::nullopt, "account"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(DeviceCard::platformIconName(c.platform), QString::fromUtf8(c.icon));
    }
}

TEST(AccountDeviceRecords, SessionTokensAreNotKeptAndMistypedKeysReadAsAbsent)
{
    // app is a number, platform a text and last_seen a boolean, so each reads as absent while the
    // rest of the record stays usable. Both tokens are proper texts and are still dropped.
    const AccountDevice device = listedDeviceOf(parseObject(
        R"({"_id":"d","app":5,"model":"m","token":"secret","notification_token":"push","platform":"64","last_seen":true})"));
    EXPECT_EQ(device.id, u"d"_s);
    EXPECT_FALSE(device.app);
    EXPECT_EQ(device.model, u"m"_s);
    EXPECT_FALSE(device.platform);
    EXPECT_FALSE(device.lastSeen);
    EXPECT_FALSE(device.token);
    EXPECT_FALSE(device.notificationToken);
    // The record holds nothing but what it shows.
    const AccountDevice same = listedDeviceOf(parseObject(R"({"_id":"d","model":"m"})"));
    EXPECT_EQ(device, same);
}
