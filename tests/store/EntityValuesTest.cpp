// What the entities do in memory: codes of stored enumerations, equalities, text forms.

#include "store/entities/Entities.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dv;

TEST(StoredEnumerations, CodesReadAsTheirValuesAndEveryOtherCodeAsUnknown)
{
    struct Case { std::optional<qint64> code; const char *expected; };
    // Takes the reader as a generic lambda, since a function template such as valueOfDbCode cannot
    // be passed without choosing its type. A null result is compared as the text "null", which
    // keeps a missing code apart from an unknown one.
    auto check = [](auto read, std::initializer_list<Case> cases) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code ? std::to_string(*c.code) : std::string("null"));
            const auto value = read(c.code);
            EXPECT_EQ(value ? enumText(*value) : QStringLiteral("null"), QLatin1String(c.expected));
        }
    };
    // Only exact codes count: 150 lies between the two known ones and is still unknown, not
    // rounded to either.
    check([](auto c) { return valueOfDbCode<UserType>(c); },
          {{200, "UserType.agent"}, {100, "UserType.user"}, {150, "UserType.unknown"}, {0, "UserType.unknown"}, {std::nullopt, "null"}});
    check([](auto c) { return valueOfDbCode<AgentType>(c); },
          {{0, "AgentType.agent"}, {1, "AgentType.secretary"}, {2, "AgentType.viceManager"}, {3, "AgentType.unknown"}, {std::nullopt, "null"}});
    check([](auto c) { return valueOfDbCode<AdStatus>(c); },
          {{0, "AdStatus.unpublished"}, {1, "AdStatus.published"}, {2, "AdStatus.edited"}, {3, "AdStatus.suspended"},
           {7, "AdStatus.unknown"}, {-1, "AdStatus.unknown"}, {std::nullopt, "null"}});
    check([](auto c) { return valueOfDbCode<MessageType>(c); },
          {{1, "MessageType.text"}, {2, "MessageType.voice"}, {3, "MessageType.image"}, {4, "MessageType.video"},
           {0, "MessageType.unknown"}, {7, "MessageType.unknown"}});
    // These codes start at 1, so 0 is unknown here, whereas for AgentType and AdStatus 0 is a
    // proper value.
    check([](auto c) { return valueOfDbCode<MatchTagType>(c); },
          {{1, "MatchTagType.notSuitable"}, {2, "MatchTagType.visited"}, {3, "MatchTagType.partPaid"}, {4, "MatchTagType.unknown"}, {0, "MatchTagType.unknown"}});
    check([](auto c) { return valueOfDbCode<DravonelListType>(c); },
          {{0, "DravonelListType.normal"}, {1, "DravonelListType.large"}, {2, "DravonelListType.xLarge"},
           {3, "DravonelListType.unknown"}, {-1, "DravonelListType.unknown"}, {std::nullopt, "null"}});
    check([](auto c) { return valueOfDbCode<ScrollEntityType>(c); },
          {{0, "ScrollEntityType.dravonel"}, {1, "ScrollEntityType.chat"}, {2, "ScrollEntityType.unknown"}, {-1, "ScrollEntityType.unknown"}});
}

TEST(StoredEnumerations, UnknownIsWrittenAsTheServersUnknownCode)
{
    EXPECT_EQ(codeOf(UserType::unknown), 1000);
    EXPECT_EQ(codeOf(AgentType::unknown), 1000);
    EXPECT_EQ(codeOf(AdStatus::unknown), 1000);
    EXPECT_EQ(codeOf(ScrollEntityType::unknown), 1000);
    // The exception: unknown is written as 0, which is also the code of normal. Writing and
    // reading back therefore turns unknown into normal, as checked below, while the other
    // enumerations return unknown.
    EXPECT_EQ(codeOf(DravonelListType::unknown), 0);
    EXPECT_EQ(valueOfCode<UserType>(codeOf(UserType::unknown)), UserType::unknown);
    EXPECT_EQ(valueOfCode<AgentType>(codeOf(AgentType::unknown)), AgentType::unknown);
    EXPECT_EQ(valueOfCode<AdStatus>(codeOf(AdStatus::unknown)), AdStatus::unknown);
    EXPECT_EQ(valueOfCode<MessageType>(codeOf(MessageType::unknown)), MessageType::unknown);
    EXPECT_EQ(valueOfCode<MatchTagType>(codeOf(MatchTagType::unknown)), MatchTagType::unknown);
    EXPECT_EQ(valueOfCode<DravonelListType>(codeOf(DravonelListType::unknown)), DravonelListType::normal);
    EXPECT_EQ(valueOfCode<ScrollEntityType>(codeOf(ScrollEntityType::unknown)), ScrollEntityType::unknown);
    // The entity holds the enumeration, and the dbAdStatus pair converts it to and from the stored
    // code. Null passes through both ways and does not become unknown.
    File file;
    EXPECT_EQ(file.dbAdStatus(), std::nullopt);
    file.setDbAdStatus(1);
    EXPECT_EQ(file.adStatus, AdStatus::published);
    file.setDbAdStatus(std::nullopt);
    EXPECT_EQ(file.adStatus, std::nullopt);
}

TEST(EntityEquality, UsersCompareByIdOnly)
{
    User a, b;
    a.id = b.id = 4;
    a.fullName = QStringLiteral("علی");
    b.fullName = QStringLiteral("رضا");
    EXPECT_EQ(a, b);
    // Both have the id 0, so users that are not stored yet cannot be told apart with ==.
    EXPECT_EQ(User{}, User{}); // two users not stored yet
    b.id = 5;
    EXPECT_NE(a, b);
}

TEST(EntityEquality, FileIsTheSameServerFileOnlyWithANonEmptyServerId)
{
    File a, b;
    a.serverId = b.serverId = QStringLiteral("f1");
    a.tradeType = 1;
    b.tradeType = 2;
    EXPECT_TRUE(a.isSameServerFile(b));
    // Covers a missing server id and one that is present but empty. Even compared with itself such
    // a file gives false; otherwise all files without a server id would pass for the same one.
    for (const auto &serverId : {std::optional<QString>(), std::optional<QString>(QString())}) {
        File lonely;
        lonely.serverId = serverId;
        EXPECT_FALSE(lonely.isSameServerFile(lonely));
    }
}

TEST(EntityEquality, BindersNeedTheSameIdAndServerId)
{
    Dravonel a, b;
    a.id = b.id = 3;
    EXPECT_EQ(a, b); // both without server id
    a.serverId = QStringLiteral("x");
    EXPECT_NE(a, b);
    b.serverId = QStringLiteral("x");
    // Name and unseen count take no part in the comparison, so an equal result does not mean equal
    // contents.
    b.name = QStringLiteral("other");
    b.unseenCount = 5;
    EXPECT_EQ(a, b);
    b.id = 4;
    EXPECT_NE(a, b);
}

TEST(EntityEquality, DistrictsAndHashtagsByServerId)
{
    District a, b;
    EXPECT_EQ(a, b);
    a.serverId = b.serverId = QStringLiteral("d1");
    // Different local ids do not matter once the server ids agree. The server id is compared with
    // case, so "d1" and "D1" are two districts.
    a.id = 1;
    b.id = 2;
    a.title = QStringLiteral("ونک");
    b.fileCount = 9;
    EXPECT_EQ(a, b);
    b.serverId = QStringLiteral("D1");
    EXPECT_NE(a, b);
    Hashtag h, k;
    h.serverId = k.serverId = QStringLiteral("d1");
    EXPECT_EQ(h, k);
    // The two types can hold the same server id, so comparing one with the other must fail to
    // compile rather than give true.
    static_assert(!std::equality_comparable_with<District, Hashtag>);
}

TEST(EntityEquality, TogglesByKeyAndParentKey)
{
    FormToggle a, b;
    EXPECT_EQ(a, b); // key and parent key both null
    a.key = b.key = 2;
    a.parentKey = b.parentKey = QStringLiteral("trade");
    a.id = 1;
    b.id = 9;
    a.title = QStringLiteral("فروش");
    b.hidden = true;
    EXPECT_EQ(a, b);
    // The same key under another parent is another toggle, so a key alone does not identify one.
    b.parentKey = QStringLiteral("property");
    EXPECT_NE(a, b);
}

TEST(EntityText, LocationWritesItsCoordinatesInShortestForm)
{
    struct Case { std::optional<double> lat, lng; qint64 id; const char *text; };
    // Whole numbers keep a ".0", so 35 is written 35.0. 0.000001 stays in plain decimals, while
    // 1e-7 takes an exponent with no padding zero, unlike the 1e-07 that printf gives. Null
    // coordinates are written as the word null.
    const Case cases[] = {
        {35.7, 51.4, 3, "{lat: 35.7, lng: 51.4, id: 3}"},
        {std::nullopt, std::nullopt, 0, "{lat: null, lng: null, id: 0}"},
        {35.0, -51.0, 12, "{lat: 35.0, lng: -51.0, id: 12}"},
        {1e-7, 0.0, 1, "{lat: 1e-7, lng: 0.0, id: 1}"},
        {0.000001, 35.123456789, 2, "{lat: 0.000001, lng: 35.123456789, id: 2}"},
        {1.5e-7, 0.1, 3, "{lat: 1.5e-7, lng: 0.1, id: 3}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Location location;
        location.lat = c.lat;
        location.lng = c.lng;
        location.id = c.id;
        EXPECT_EQ(location.toString(), QString::fromUtf8(c.text));
    }
}

TEST(EntityText, DistrictShowsTitleAndServerIdOrNull)
{
    District district;
    EXPECT_EQ(district.toString(), QStringLiteral("district ==> null(null)"));
    district.title = QStringLiteral("سعادت آباد");
    district.serverId = QStringLiteral("abc");
    EXPECT_EQ(district.toString(), QStringLiteral("district ==> سعادت آباد(abc)"));
}

TEST(EntityText, WardrobeIsCompactJsonWithKeysInOrder)
{
    Shelves shelf;
    shelf.id = 7;
    shelf.position = 2;
    // Unset fields are written as null and not left out, and the comparison is by text, so a
    // changed key order or an added space fails here.
    EXPECT_EQ(shelf.toString(), QStringLiteral(R"({"id":7,"server_id":null,"title":null,"type":null,"banner_color":null,"user":null,"access":null,"position":2})"));
    shelf.serverId = QStringLiteral("s1");
    shelf.title = QStringLiteral("کمد \"اصلی\"");
    shelf.type = 0;
    shelf.bannerColor = 3;
    shelf.access = QStringList{QStringLiteral("u1"), QStringLiteral("u2")};
    User owner;
    owner.fullName = QStringLiteral("مدیر");
    // The owner appears in the text by full name, not by id, and so does not have to be stored
    // first.
    shelf.user.setTarget(owner);
    EXPECT_EQ(shelf.toString(),
              QStringLiteral(R"({"id":7,"server_id":"s1","title":"کمد \"اصلی\"","type":0,"banner_color":3,"user":"مدیر","access":["u1","u2"],"position":2})"));
}

TEST(EntityValues, AutoLockChoiceReadsNullAndGarbageAsOff)
{
    struct Case { std::optional<QString> text; qint64 code; };
    // The setting is stored as text and read as a number. Text that does not parse gives 0, the
    // same as no text at all, so the code alone cannot tell a bad value from a missing one.
    const Case cases[] = {{std::nullopt, 0}, {QStringLiteral("2"), 2}, {QStringLiteral("x"), 0}, {QString(), 0}, {QStringLiteral("3"), 3}};
    for (const auto &c : cases) {
        Settings settings;
        settings.autoLockTime = c.text;
        EXPECT_EQ(settings.autoLockCode(), c.code);
    }
}

// Day n is bit n of the mask, so day 1 is 2 and day 7 is 128. The mask 2 + 128 holds days 1 and 7,
// and day 6, which would be 64, is not in it. A mask of 1 sets only bit 0 and so chooses none of
// the seven days.
TEST(EntityValues, VisitWeekdaysAreBitsOneToSeven)
{
    EXPECT_FALSE(Visit::isDayChosen(1, 1)); // bit 0 belongs to no day
    for (int day = 1; day <= 7; ++day) {
        EXPECT_TRUE(Visit::isDayChosen(Visit::kAllDays, day));
        EXPECT_FALSE(Visit::isDayChosen(1, day));
    }
    EXPECT_TRUE(Visit::isDayChosen(2 + 128, 7));
    EXPECT_FALSE(Visit::isDayChosen(2 + 128, 6));
}
