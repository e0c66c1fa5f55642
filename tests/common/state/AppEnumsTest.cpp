/*
 * Pins down the app's enums as text, declaration position, stored code and user-facing title,
 * because these forms are compared or saved outside the enum itself. Most tests go both ways: a
 * value is turned into its name or code and read back, and input that matches nothing is checked
 * for its fallback. That fallback is either the enum's unknown value or an empty optional,
 * depending on the reading function. The tests share no state and can run in any order.
 */
#include "common/state/AppEnums.h"
#include "common/state/RoleTitles.h"
#include "common/state/ScreenStatuses.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

TEST(AppEnums, TextFormIsTheTypeAndTheValue)
{
    EXPECT_EQ(enumText(LoginStatus::navigateToCloud), QStringLiteral("LoginStatus.navigateToCloud"));
    EXPECT_EQ(enumText(FileListPageType::dravonel), QStringLiteral("FileListPageType.dravonel"));
    // bareName drops the type and the dot, so the result equals what enumName gives for the same
    // value.
    EXPECT_EQ(bareName(enumText(FileListPageType::dravonel)), QStringLiteral("dravonel"));
    EXPECT_EQ(enumName(PTimePickerEntryMode::inputOnly), QStringLiteral("inputOnly"));
    EXPECT_EQ(enumName(CompressMode::LARGE2SMALL), QStringLiteral("LARGE2SMALL"));
}

TEST(AppEnums, DeclarationOrderGivesPositions)
{
    EXPECT_EQ(enumCount<FileListStatus>(), 7u);
    EXPECT_EQ(enumPosition(FileListStatus::open), 0);
    EXPECT_EQ(enumPosition(FileListStatus::normal), 1);
    // Positions count from zero, so the last of the seven values sits at 6.
    EXPECT_EQ(enumPosition(FileListStatus::chatMode), 6);
    EXPECT_EQ(enumName(FileListStatus::chatMode), QStringLiteral("chatMode"));
    EXPECT_EQ(enumCount<ChatListStatus>(), 1u);
    EXPECT_EQ(enumPosition(DesignStatus::open), 1);
    EXPECT_EQ(enumName(InitialStatus::finishRain), QStringLiteral("finishRain"));
    EXPECT_EQ(enumCount<EmailVerifyStatus>(), 3u);
}

TEST(AppEnums, FileListKindReadsBackByBareName)
{
    struct Case { const char16_t *text; FileListPageType kind; };
    // Matching is exact. A name outside the enum, the empty string, a different capital and the
    // text with its type in front all end as unknown instead of failing.
    const Case cases[] = {
        {u"filtered", FileListPageType::filtered}, {u"dravonel", FileListPageType::dravonel},
        {u"rentDue", FileListPageType::rentDue},   {u"binder", FileListPageType::unknown},
        {u"", FileListPageType::unknown},          {u"Dravonel", FileListPageType::unknown},
        {u"FileListPageType.dravonel", FileListPageType::unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(fileListPageTypeFromName(QString::fromUtf16(c.text)), c.kind);
    }
    // The cast from index to value holds because these values are numbered from zero without gaps.
    // The loop also covers values added later, which the table above would miss.
    for (std::size_t i = 0; i < enumCount<FileListPageType>(); ++i) {
        const auto kind = static_cast<FileListPageType>(i);
        EXPECT_EQ(fileListPageTypeFromName(enumName(kind)), kind);
    }
}

TEST(AppEnums, FilePageTypeCodesTitlesAndTradeCodes)
{
    EXPECT_EQ(enumCode(FilePageType::fileCreate), 0);
    EXPECT_EQ(enumCode(FilePageType::requestEdit), 3);
    EXPECT_EQ(enumCode(FilePageType::unknown), 1000);
    EXPECT_EQ(enumFromCode<FilePageType>(2), FilePageType::fileEdit);
    // 7 belongs to no value and falls back to unknown, while 1000 below is the code of unknown
    // itself, so both reads give the same answer.
    EXPECT_EQ(enumFromCode<FilePageType>(7), FilePageType::unknown);
    EXPECT_EQ(enumFromCode<FilePageType>(1000), FilePageType::unknown);
    EXPECT_EQ(enumTitle(FilePageType::unknown), QString());
    EXPECT_FALSE(enumTitle(FilePageType::fileCreate).isEmpty());
    EXPECT_NE(enumTitle(FilePageType::fileCreate), enumTitle(FilePageType::fileEdit));

    for (int trade = 0; trade <= 17; ++trade) {
        SCOPED_TRACE(trade);
        // Trade codes 1 to 4 and 9 to 12 open the file editor. The rest of the tested range, 0, 5
        // to 8 and 13 to 17, opens the request editor, so both edges of both ranges are covered.
        const bool offer = (trade >= 1 && trade <= 4) || (trade >= 9 && trade <= 12);
        EXPECT_EQ(filePageTypeForTradeCode(trade), offer ? FilePageType::fileEdit : FilePageType::requestEdit);
    }
    // These two repeat values from the loop with the expected answer written out, so they do not
    // depend on the range expression above being right.
    EXPECT_EQ(filePageTypeForTradeCode(10), FilePageType::fileEdit);
    EXPECT_EQ(filePageTypeForTradeCode(13), FilePageType::requestEdit);
}

TEST(AppEnums, VisitDaysAreBits)
{
    // The sum is 130, with the bits 2 and 128 set: saturday is the lowest day bit and friday the
    // highest. The list comes out in that order.
    EXPECT_EQ(daysOfBits(2 + 128), (QList<Day>{Day::saturday, Day::friday}));
    EXPECT_EQ(daysOfBits(254).size(), 7);
    EXPECT_TRUE(daysOfBits(0).isEmpty());
    // Bit 1 lies below saturday's 2 and stands for no day, so a value holding just that bit gives
    // an empty list.
    EXPECT_TRUE(daysOfBits(1).isEmpty());
    // 254 has all seven day bits set, yet unknown still does not count as an open day.
    EXPECT_FALSE(isOpenOn(254, Day::unknown));
    EXPECT_EQ(enumFromCode<Day>(64), Day::thursday);
    // 3 is 1 + 2, a mix of bits and not the code of a single day, so it reads as unknown even
    // though saturday's bit is in it.
    EXPECT_EQ(enumFromCode<Day>(3), Day::unknown);
    EXPECT_EQ(enumTitle(Day::unknown), QString());
    // Adding the codes back up must give 254 again. A day missing from the list, or listed twice,
    // would change the sum.
    int all = 0;
    for (Day d : daysOfBits(254))
        all += enumCode(d);
    EXPECT_EQ(all, 254);
}

TEST(AppEnums, MapTypesAndCodeSearch)
{
    EXPECT_EQ(enumCode(MapType::satellite), 2);
    EXPECT_EQ(enumFromCodeIfListed<MapType>(2), MapType::satellite);
    // Unlike enumFromCode, this variant reports an unlisted code as an empty optional, so the
    // caller can tell a missing value from a real one.
    EXPECT_EQ(enumFromCodeIfListed<MapType>(1), std::nullopt);
    EXPECT_NE(enumTitle(CodeSearchType::automatic), enumTitle(CodeSearchType::manual));
}

} // namespace

namespace {

using namespace dv;

TEST(AppEnums, ContactRolesReadByTheirCodes)
{
    struct Case { int code; ContactType type; };
    // The codes are neither consecutive nor in declaration order. 3 and 0 belong to no role, and
    // 1000 is the code of unknown itself.
    const Case cases[] = {{1, ContactType::owner},  {5, ContactType::buyer},  {2, ContactType::landlord},
                          {6, ContactType::tenant}, {17, ContactType::guard}, {18, ContactType::other},
                          {3, ContactType::unknown}, {1000, ContactType::unknown}, {0, ContactType::unknown}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(enumFromCode<ContactType>(c.code), c.type);
    }
    // Declared in this order, whatever the codes.
    EXPECT_EQ(enumPosition(ContactType::buyer), 1);
    EXPECT_EQ(enumCode(ContactType::unknown), 1000);
    EXPECT_EQ(enumCode(DravonelFilterType::range), 2);
    // The codes of this enum have a gap at 1, so a position must not be used in place of a code.
    EXPECT_EQ(enumFromCodeIfListed<DravonelFilterType>(2), DravonelFilterType::range);
    EXPECT_EQ(enumFromCodeIfListed<DravonelFilterType>(1), std::nullopt);
}

TEST(AppEnums, RealtimeEventsKeepTheirChannelNames)
{
    EXPECT_EQ(enumCount<BroadcastEvent>(), 19u);
    EXPECT_EQ(broadcastEventName(BroadcastEvent::offline), QStringLiteral("offline_event"));
    EXPECT_EQ(broadcastEventName(BroadcastEvent::file), QStringLiteral("property_notify"));
    EXPECT_EQ(broadcastEventName(BroadcastEvent::fileNote), QStringLiteral("activity_notify"));
    EXPECT_EQ(broadcastEventName(BroadcastEvent::media), QStringLiteral("media_link_notify"));
    EXPECT_EQ(broadcastEventName(BroadcastEvent::task), QStringLiteral("task_notify"));
    // Reading back also proves that the channel names differ: if two events shared a name, one of
    // them would come back as the other.
    for (std::size_t i = 0; i < enumCount<BroadcastEvent>(); ++i) {
        const auto event = static_cast<BroadcastEvent>(i);
        EXPECT_EQ(broadcastEventFromName(broadcastEventName(event)), event);
    }
    // The whole channel name has to match. This text is just the start of the name used for the
    // file event, and it gives nothing.
    EXPECT_EQ(broadcastEventFromName(u"property"), std::nullopt);
    EXPECT_EQ(enumText(BroadcastEvent::kickUser), QStringLiteral("BroadcastEvent.kickUser"));
}

} // namespace

namespace {

using namespace dv;

TEST(AppEnums, AgentKindsAndRightsHaveTheirTitles)
{
    EXPECT_EQ(agentTypeTitle(AgentType::agent), QStringLiteral("مشاور"));
    EXPECT_EQ(agentTypeTitle(AgentType::secretary), QStringLiteral("منشی"));
    EXPECT_EQ(agentTypeTitle(AgentType::viceManager), QStringLiteral("معاون"));
    EXPECT_EQ(agentTypeTitle(AgentType::unknown), QStringLiteral("نامشخص"));
    struct Case { AgentAccess access; const char *title; };
    // The rows must stay in the order of kAgentAccessValues, because the loop below compares the
    // two by index. A new right needs its row at the same place.
    const Case cases[] = {
        {AgentAccess::add, "ثبت فایل"},
        {AgentAccess::edit, "ویرایش فایل دیگران"},
        {AgentAccess::remove, "حذف فایل دیگران"},
        {AgentAccess::advancedSearch, "جستجوی پیشرفته"},
        {AgentAccess::sensitiveInfo, "مشخصات تماس فایل"},
        {AgentAccess::phoneBook, "دفترچه تلفن"},
        {AgentAccess::loginWithDesktop, "ورود با Desktop"},
        {AgentAccess::loginWithAndroid, "ورود با Android"},
        {AgentAccess::loginWithIOS, "ورود با iOS"},
        {AgentAccess::lockDevice, "ورود با یک دستگاه"},
        {AgentAccess::unknown, "نا مشخص"},
    };
    // This has to stop the test on a mismatch, since the loop uses the table's length to index
    // kAgentAccessValues and could otherwise read past its end.
    ASSERT_EQ(std::size(cases), kAgentAccessValues.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(kAgentAccessValues[i], cases[i].access); // declaration order
        EXPECT_EQ(agentAccessTitle(cases[i].access), QString::fromUtf8(cases[i].title));
    }
}

} // namespace
