/*
 * Checks the rules behind the binder wall and its dialogs as plain function calls, without showing
 * a widget: pictures, label layout, columns, popover placement, typed commands, value ranges and
 * menu entries. Many tests loop over a table of cases, with SCOPED_TRACE naming the case that
 * failed. The tests on BinderEntriesTest need a store as well; each calls makeAgency() and
 * signIn(owner) before it stores a binder from JSON and derives entries, list arguments or access
 * changes from it.
 */
#include "RepositoryFixture.h"

#include "services/wardrobes/BinderCriteria.h"
#include "binders/BinderLabel.h"
#include "binders/BinderSlots.h"
#include "common/text/AppFont.h"
#include "repositories/BinderRepository.h"
#include "services/files/FileLabels.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/entities/DravonelFilter.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::StringLiterals;

namespace {

// Codes 7 and 48 have pictures of their own, while 49 and -5 fall back to the first one. Code 0 is
// the one case here where the two sites differ: the shelf shows the first picture and the tile the
// broken one. -2000 and -3000 have their own pictures, so they must be recognised before the
// fallback for other negative codes.
TEST(BinderSlotPicture, FollowsTheSlotCodeAndTheSite)
{
    struct Case {
        qint64 code;
        const char *shelf;
        const char *tile;
    };
    const Case cases[] = {
        {7, "dravonel/img_dravonel_07", "dravonel/img_dravonel_07"},
        {48, "dravonel/img_dravonel_48", "dravonel/img_dravonel_48"},
        {49, "dravonel/img_dravonel_01", "dravonel/img_dravonel_01"},
        {-5, "dravonel/img_dravonel_01", "dravonel/img_dravonel_01"},
        {0, "dravonel/img_dravonel_01", "dravonel/img_dravonel_broken"},
        {-2000, "dravonel/img_contact_t", "dravonel/img_contact_t"},
        {-3000, "dravonel/img_dravonel_add", "dravonel/img_dravonel_add"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(binderSlotImage(c.code, BinderPictureSite::shelf), QString::fromLatin1(c.shelf));
        EXPECT_EQ(binderSlotImage(c.code, BinderPictureSite::tile), QString::fromLatin1(c.tile));
    }
}

// All sizes are taken at a width of 100. The tile's label differs from the slot's only in the
// picture look, 11 against 12; in the drawn look both are 21.
TEST(BinderLabel, SizeAndInsetOfBothLooks)
{
    const BinderLabelMetrics drawn = binderLabelMetrics(100, true);
    EXPECT_DOUBLE_EQ(drawn.size, 21);
    EXPECT_DOUBLE_EQ(drawn.inset, 10);
    const BinderLabelMetrics pictures = binderLabelMetrics(100, false);
    EXPECT_DOUBLE_EQ(pictures.size, 12);
    EXPECT_DOUBLE_EQ(pictures.inset, 15);
    EXPECT_DOUBLE_EQ(binderTileLabelSize(100, false), 11);
    EXPECT_DOUBLE_EQ(binderTileLabelSize(100, true), 21);
}

TEST(BinderLabel, TheCountStaysInSightHoweverMuchTheLabelSays)
{
    // The slots of the binders screen (2.2 times as high as wide) in both looks, and a low
    // one; labels that fill two lines each, a name of many words, a short name.
    const QString longName = u"دراونل فایل های فروش آپارتمان های نوساز شمال شهر با پارکینگ و انباری و آسانسور"_s;
    struct Case {
        const char *what;
        double width;
        double height;
        bool drawn;
        BinderLabelTexts texts;
        int textLines; // lines of text kept above the count; -1: not checked
    };
    // Fields not named here keep their defaults, so this label has neither a name nor filters.
    BinderLabelTexts plain{.trade = u"متقاضی پیش خرید"_s, .type = u"آپارتمان"_s, .count = u"168"_s};
    BinderLabelTexts filtered = plain;
    filtered.hasFilters = true;
    filtered.summary = u"مبلغ رهن 100 تا 1 میلیارد و اجاره 5 تا 20 میلیون تومان"_s;
    // Only the name and the count are set, so the name has to fill the label without trade or
    // type.
    BinderLabelTexts named{.hasName = true, .name = longName, .count = u"168"_s};
    BinderLabelTexts shortName{.hasName = true, .name = u"ونک"_s, .count = u"168"_s};
    const Case cases[] = {
        {"plain, pictures", 160, 352, false, plain, -1},
        {"criteria, pictures", 160, 352, false, filtered, -1},
        {"long name, pictures", 160, 352, false, named, -1},
        {"criteria, large look", 160, 352, true, filtered, -1},
        {"long name, large look", 100, 220, true, named, -1},
        {"criteria, low slot", 120, 160, false, filtered, -1},
        {"short name, roomy slot", 160, 352, false, shortName, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BinderLabelMetrics metrics = binderLabelMetrics(c.width, c.drawn);
        BinderLabelStyle style;
        style.size = metrics.size;
        style.inset = metrics.inset;
        // The gaps keep text off the top and bottom of the slot. For 160 by 352 with pictures they
        // are 70.4 and 144.32, which leaves a column 137.28 high. The low slot of 160 leaves only
        // 62.4, the tightest case in the table.
        style.topGap = c.height * 0.20;
        style.bottomGap = c.height * (c.drawn ? 0.31 : 0.41);
        const QRectF slot(0, 0, c.width, c.height);
        // Worked out here from the same style rather than taken from the layout, so the layout is
        // checked against an independent column.
        const QRectF column(style.inset, style.topGap, c.width - 2 * style.inset,
                            c.height - style.topGap - style.bottomGap);
        const auto lines = binderLabelLayout(slot, c.texts, style);
        ASSERT_FALSE(lines.empty());
        // The count has to be the last line; when space runs out, text lines give way and not this
        // one.
        const BinderLabelLine &count = lines.back();
        EXPECT_TRUE(count.count);
        EXPECT_EQ(count.text, u"168"_s);
        int textLines = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].text.toStdString());
            // Half a unit of tolerance absorbs rounding in the font metrics.
            EXPECT_GE(lines[i].rect.top(), column.top() - 0.5);
            EXPECT_LE(lines[i].rect.bottom(), column.bottom() + 0.5) << "inside the column, not clipped";
            if (i > 0) {
                EXPECT_GE(lines[i].rect.top(), lines[i - 1].rect.bottom() - 0.5) << "no line over another";
            }
            // Counts the lines other than the count, to prove that making room for it did not
            // empty the label.
            textLines += lines[i].count ? 0 : 1;
        }
        EXPECT_GE(textLines, 1) << "the label still says something";
        if (c.textLines >= 0) {
            EXPECT_EQ(textLines, c.textLines);
        }
    }
}

TEST(BinderLabel, ARoomySlotKeepsEveryLine)
{
    // A label that fits loses nothing: two lines of trade, type and criteria each.
    BinderLabelTexts texts{.trade = u"متقاضی پیش خرید"_s, .type = u"آپارتمان"_s, .hasFilters = true,
                           .summary = u"مبلغ رهن 100 تا 1 میلیارد و اجاره 5 تا 20 میلیون تومان"_s, .count = u"7"_s};
    BinderLabelStyle style;
    style.size = 12;
    style.inset = 10;
    // Must match style.size, because the expected number of lines is measured with this font.
    const QFont font = appFont(12);
    const auto lines = binderLabelLayout(QRectF(0, 0, 100, 1000), texts, style);
    // The text width is 80: the slot's 100 less an inset of 10 on both sides. Each text may take
    // up to two lines, and the final 1 is the count. At a height of 1000 nothing has to be
    // dropped.
    const int expected = int(elidedLines(texts.trade, font, 80, 2).size() + elidedLines(texts.type, font, 80, 2).size()
                             + elidedLines(texts.summary, font, 80, 2).size()) + 1;
    EXPECT_EQ(int(lines.size()), expected);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().count);
}

// 950 gives 9 columns and 1000 gives 10, but 1200 still gives 10, so there the columns grow wider
// (120 each) instead of more numerous.
TEST(BinderWall, ColumnsAndCells)
{
    EXPECT_EQ(selectWallColumns(950), 9);
    EXPECT_EQ(selectWallColumns(1200), 10);
    EXPECT_EQ(selectWallColumns(1000), 10);
    EXPECT_EQ(selectWallColumns(40), 1) << "a narrow window still has a column";

    // 9 columns of 950 / 9 wide, 2.2 times as high; a screen of 1.5 rows: one row and one more.
    const double rowHeight = 2.2 * 950.0 / 9;
    const double height = rowHeight * 1.5;
    struct Case {
        int binders;
        int cells;
    };
    // The wall is filled up to whole rows of 9 and has at least two rows on this screen. So 25
    // binders give 3 rows or 27 cells, while 10, 18 and even 0 give 18.
    for (const Case &c : {Case{25, 27}, Case{10, 18}, Case{18, 18}, Case{0, 18}}) {
        SCOPED_TRACE(c.binders);
        EXPECT_EQ(selectWallSlotCount(9, height, rowHeight, c.binders), c.cells);
    }
    // The picker needs at least 48 slots, rounded up to full rows: 10 columns make 5 rows or 50, 8
    // make exactly 48, and 9 make 6 rows or 54.
    EXPECT_EQ(binderPickerSlotCount(10), 50);
    EXPECT_EQ(binderPickerSlotCount(8), 48);
    EXPECT_EQ(binderPickerSlotCount(9), 54);
}

// The expected points follow from a menu 200 wide with 48 for each entry and a gap of 5. The right
// side is tried first, then the left, then below, then above. Beside the binder the menu is
// centred on it: 300 + 110 - 144 = 266 for six entries. Whatever would stick out is moved to stay
// 5 inside the screen.
TEST(BinderPopover, GoesBesideTheBinderWhereItFitsElseAboveOrBelow)
{
    struct Case {
        const char *name;
        QRectF binder;
        QSizeF screen;
        int entries;
        QPointF origin;
    };
    // In the second case the right side would start at 1205, past the screen's 1200, so the menu
    // goes left to 1100 - 5 - 200 = 895. On the screens 300 wide neither side has room, which
    // leads to the places below and above.
    const Case cases[] = {
        {"right of a binder on the left", {50, 300, 100, 220}, {1200, 800}, 6, {155, 300 + 110 - 144}},
        {"left of a binder at the right edge", {1100, 300, 100, 220}, {1200, 800}, 6, {895, 266}},
        {"raised to 5 near the top", {50, 0, 100, 100}, {1200, 800}, 6, {155, 5}},
        {"lowered to fit the bottom", {50, 700, 100, 100}, {1200, 800}, 6, {155, 800 - 288 - 5}},
        {"below on a narrow screen", {50, 100, 100, 220}, {300, 800}, 2, {50, 325}},
        {"above when below is too short", {50, 600, 100, 150}, {300, 800}, 2, {50, 600 - 96 - 5}},
        {"clamped to the screen's start", {2, 100, 100, 220}, {300, 800}, 1, {5, 325}},
        {"clamped so the menu ends inside", {200, 100, 90, 220}, {300, 800}, 1, {95, 325}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(binderPopoverOrigin(c.binder, c.screen, c.entries), c.origin);
    }
}

// A text with the code word followed by a space opens by code. Every such word is cut out and the
// rest is kept, inner text and trailing space included; Persian digits come back as Latin ones.
// The other commands need the exact word: a trailing space is enough to match nothing. The phone
// book word counts only when the flag is set.
TEST(BinderCommand, TheFirstMatchingRuleDecides)
{
    struct Case {
        const char *text;
        bool phoneBook;
        BinderCommandKind kind;
        const char *code;
    };
    const Case cases[] = {
        {"کد ۱۲۳", false, BinderCommandKind::openByCode, "123"},
        {"فایل کد 45 کد ", false, BinderCommandKind::openByCode, "فایل 45 "},
        {"ملک", false, BinderCommandKind::newFile, ""},
        {"ملک ", false, BinderCommandKind::none, ""},
        {"متقاضی", false, BinderCommandKind::newRequest, ""},
        {"فیلتر", false, BinderCommandKind::filter, ""},
        {"جستجو", false, BinderCommandKind::search, ""},
        {"نقشه", false, BinderCommandKind::map, ""},
        {"تلفن", true, BinderCommandKind::phoneBook, ""},
        {"تلفن", false, BinderCommandKind::none, ""},
        {"سلام", true, BinderCommandKind::none, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(binderCommandOf(QString::fromUtf8(c.text), c.phoneBook),
                  (BinderCommand{c.kind, QString::fromUtf8(c.code)}));
    }
}

// n includes the trade and property rows, and the layout holds the row count, the add button and
// the submit button. With a property chosen, adding is possible from 2 rows to 6 and submitting
// from 3 on. At 7 rows the add button goes and submit shows even without a property, while 3 rows
// without one show neither.
TEST(BinderCriteriaList, RowsAndButtonsByCountAndPropertyChoice)
{
    struct Case {
        int n;
        bool p;
        BinderCriteriaListLayout layout;
    };
    const Case cases[] = {
        {1, false, {1, false, false}}, {2, false, {2, false, false}}, {2, true, {2, true, false}},
        {3, true, {3, true, true}},    {6, true, {6, true, true}},    {7, true, {7, false, true}},
        {7, false, {7, false, true}},  {3, false, {3, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << (c.p ? " chosen" : ""));
        EXPECT_EQ(binderCriteriaListLayout(c.n, c.p), c.layout);
    }
}

// Grouping commas are removed before comparing, and equal ends pass. The ends are compared as
// numbers: as text, 12.5 would sort after 100 and be refused. Empty or unreadable input counts as
// 0, so an empty range is accepted as 0 to 0.
TEST(CriterionValueDialog, RangesMustRunFromSmallToLarge)
{
    struct Case {
        const char *from;
        const char *to;
        std::optional<std::pair<const char *, const char *>> accepted;
    };
    const Case cases[] = {
        {"2,000,000", "1,500,000", std::nullopt},
        {"1,500,000", "1,500,000", std::pair{"1500000", "1500000"}},
        {"12.5", "100", std::pair{"12.5", "100"}},
        {"", "", std::pair{"0", "0"}},
        {"abc", "3", std::pair{"0", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        const auto got = acceptNumberRange(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        // Fatal on purpose, since the lines below read the expected pair whenever a range came
        // back.
        ASSERT_EQ(got.has_value(), c.accepted.has_value());
        if (got) {
            EXPECT_EQ(got->first, QString::fromUtf8(c.accepted->first));
            EXPECT_EQ(got->second, QString::fromUtf8(c.accepted->second));
        }
    }

    const qint64 first = jalaliDateTextToEpochMillis(QStringLiteral("1403/01/01"));
    // fromMSecsSinceEpoch() gives local time, so the day has to start at midnight in the machine's
    // own time zone.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(first).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
              QStringLiteral("2024-03-20 00:00"));
    EXPECT_FALSE(acceptDateRange(QStringLiteral("1403/02/10"), QStringLiteral("1403/02/09")));
    const auto same = acceptDateRange(QStringLiteral("1403/02/10"), QStringLiteral("1403/02/10"));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->first, same->second);
    // Both ends become -1, and -1 to -1 does not run backwards, so the range is accepted.
    const auto empty = acceptDateRange(QString(), QString());
    ASSERT_TRUE(empty) << "unreadable days count as -1 and pass";
    EXPECT_EQ(empty->first, QStringLiteral("-1"));
    // There is no month 13, and an impossible date gives the same -1 as an unreadable one.
    EXPECT_EQ(jalaliDateTextToEpochMillis(QStringLiteral("1403/13/01")), -1);

    EXPECT_EQ(yearPickerStart(QStringLiteral("1400")), jalaliYearStartMillis(1400));
    EXPECT_FALSE(yearPickerStart(QStringLiteral("abc"))) << "year 0 lies before 1970";
    // The year 1340 began in March 1961, before the epoch, so the picker gets no start day.
    EXPECT_FALSE(datePickerStart(QStringLiteral("1340/01/01")));
    EXPECT_EQ(datePickerStart(QStringLiteral("1403/01/01")), first);
}

// Covers the number of columns for the options, the criterion made from a chosen option, and the
// settings of a range dialog.
TEST(CriterionValueDialog, OptionGridColumns)
{
    const auto options = [](std::initializer_list<const char *> titles) {
        std::vector<FormToggle> out;
        // Keys count up from 1 in the order of the titles, so the second option has key 2, the
        // value expected further down.
        qint64 key = 1;
        for (const char *title : titles) {
            FormToggle toggle;
            toggle.key = key++;
            toggle.title = QString::fromUtf8(title);
            out.push_back(toggle);
        }
        return out;
    };
    // Four titles of 6 characters, 24 in all, still fit in four columns. A fifth option, one long
    // title or too many characters in total each bring it down to three.
    EXPECT_EQ(binderOptionColumns(options({"aaaaaa", "bbbbbb", "cccccc", "dddddd"})), 4);
    EXPECT_EQ(binderOptionColumns(options({"aaaaaa", "bbbbbb", "cccccc", "dddddd", "e"})), 3);
    EXPECT_EQ(binderOptionColumns(options({"aaaaaaaaaaaaa", "b", "c", "d"})), 3) << "a 13-character title";
    EXPECT_EQ(binderOptionColumns(options({"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddd"})), 3) << "30 in all";

    FormCard empty;
    EXPECT_FALSE(binderCardCriterion(empty, options({"x"}).front())) << "a card without options adds nothing";
    FormCard card;
    // Iterates over copies, so the group can be set before the toggle is added to the card.
    for (FormToggle toggle : options({"شمالی", "جنوبی"})) {
        toggle.parentKey = QStringLiteral("direction");
        card.toggles.add(toggle);
    }
    EXPECT_FALSE(binderCardCriterion(card, std::nullopt)) << "ثبت with no option chosen adds nothing";
    const auto chosen = binderCardCriterion(card, card.toggles[1]);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->key, QStringLiteral("direction"));
    EXPECT_EQ(chosen->value.value1, QStringLiteral("2"));
    // An option is a single value; only ranges fill the second one.
    EXPECT_FALSE(chosen->value.value2);
    EXPECT_EQ(chosen->title, QString::fromUtf8("جنوبی"));

    FormInput dateInput;
    dateInput.title = QStringLiteral("x");
    dateInput.maxLength = 10;
    // Without a form input the heading comes from the second argument and there is no length
    // limit. With one, as in the last check, the limit of 10 comes from the input.
    const CriterionRangeSetup plain = criterionRangeSetup(std::nullopt, QString::fromUtf8("تاریخ"));
    EXPECT_EQ(plain.heading, QString::fromUtf8("تاریخ"));
    EXPECT_FALSE(plain.maxLength) << "a date range without its form input takes plain settings";
    EXPECT_EQ(criterionRangeSetup(dateInput, std::nullopt).maxLength, 10);
}

// The number may be negative, as in card#-5. An unreadable number gives 0 rather than a failure,
// and an unknown word before the # gives the kind none.
TEST(BinderFieldKey, SplitsIntoKindAndNumber)
{
    EXPECT_EQ(binderFieldChoiceOf(QStringLiteral("input#12")).kind, BinderFieldChoice::Kind::input);
    EXPECT_EQ(binderFieldChoiceOf(QStringLiteral("input#12")).id, 12);
    EXPECT_EQ(binderFieldChoiceOf(QStringLiteral("card#-5")).id, -5);
    EXPECT_EQ(binderFieldChoiceOf(QStringLiteral("card#x")).id, 0);
    EXPECT_EQ(binderFieldChoiceOf(QStringLiteral("other#1")).kind, BinderFieldChoice::Kind::none);
}

// The popover's entries by role and slot.
class BinderEntriesTest : public RepositoryTest {
protected:
    // The two binders have different ids and colours, so both can be in the store at once. The one
    // with a filter has colour 3, which the file list test checks.
    Dravonel stored(bool filters)
    {
        return repo<BinderRepository>()->upsertFromJson(parseObject(
            filters ? R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3,"filter":[{"key":"district_ref","value":{"value_1":"d1"}}]})"
                    : R"({"_id":"b2","trade_ref":1,"property_ref":50,"color":4,"filter":[]})"));
    }
    // Keeps the order of the entries, so the comparisons check the menu's order and not only its
    // contents.
    static std::vector<int> codes(const std::vector<BinderActionEntry> &entries)
    {
        std::vector<int> out;
        for (const auto &entry : entries)
            out.push_back(entry.code);
        return out;
    }
};

// Without filters the entries 0 and 2 drop out, and without agents entry 3 does. Someone who is
// not a manager gets only 5, even on the add slot. The phone book and a binder without a colour
// have no entries at all, even for a manager.
TEST_F(BinderEntriesTest, EntriesPerRoleAndSlot)
{
    makeAgency();
    signIn(owner);
    const Dravonel withFilters = stored(true);
    const Dravonel bare = stored(false);
    const Dravonel add = BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor).binder();
    const Dravonel phone = BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor).binder();
    // Changed only in this copy; the stored binder keeps its colour 4.
    Dravonel unset = bare;
    unset.color = 0;
    struct Case {
        const char *name;
        // The table points at the locals above, which live until the test ends.
        const Dravonel *binder;
        bool manager;
        bool agents;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"manager, filters, agents", &withFilters, true, true, {5, 0, 1, 2, 3, 4}},
        {"manager, filters, no agents", &withFilters, true, false, {5, 0, 1, 2, 4}},
        {"manager, no filters", &bare, true, true, {5, 1, 3, 4}},
        {"manager, no filters, no agents", &bare, true, false, {5, 1, 4}},
        {"add slot", &add, true, true, {1, 2}},
        {"phone book", &phone, true, true, {}},
        {"colour not set", &unset, true, true, {}},
        {"agent on a binder", &withFilters, false, true, {5}},
        {"agent on the add slot", &add, false, true, {5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codes(binderActionEntries(*c.binder, c.manager, c.agents)), c.codes);
    }
    const auto entries = binderActionEntries(withFilters, true, true);
    // The front entry is code 5, for moving the binder, and the back one is code 4, for taking it
    // out of the wardrobe.
    EXPECT_EQ(entries.front().title, text("جابجایی"));
    EXPECT_EQ(entries.back().title, text("حذف از کمد"));
}

TEST_F(BinderEntriesTest, FileListOfABinder)
{
    makeAgency();
    signIn(owner);
    Dravonel binder = stored(true);
    const FileListArgs args = binderFileListArgs(hub(), binder);
    ASSERT_EQ(args.filters.size(), 1u);
    EXPECT_EQ(args.filters[0].key, QStringLiteral("district_ref"));
    // The stored JSON says nothing about enabled, so a filter has to count as switched on by
    // default.
    EXPECT_TRUE(args.filters[0].enabled);
    EXPECT_EQ(args.tradeType, 1);
    EXPECT_EQ(args.propertyType, 50);
    // This is the id in the local store, not the server's b1.
    EXPECT_EQ(args.dravonelId, binder.id);
    EXPECT_EQ(args.dravonelColor, 3);
    EXPECT_EQ(args.actionBarColor, 3);
    EXPECT_EQ(args.orderField, QStringLiteral("_id"));
    EXPECT_EQ(args.orderType, QStringLiteral("desc"));
    EXPECT_FALSE(args.isSearch || args.isFiltered || args.channelPage || args.removeWhenDelete
                 || args.canSetArchiveDate);
    // Only the end of the path is compared, because what comes before it depends on where the
    // assets lie.
    EXPECT_TRUE(args.lottieAnimation.endsWith(QStringLiteral("/image/placeholder/dravonel_empty.webp")));
    // The district is not stored: the title leaves it out, the tab title has no summary.
    EXPECT_EQ(args.pageTitle, text("فروش آپارتمان "));
}

// The dialog compares the ticks with the state at the start, so an unchanged list sends nothing.
TEST_F(BinderEntriesTest, TheAccessDialogSendsOnlyTheDifferences)
{
    makeAgency();
    signIn(owner);
    Dravonel binder = stored(true);
    // Access is kept as server ids; this one marks the agent's entry as chosen at the start.
    binder.access = QStringList{agent.serverId.value_or(QString())};
    const auto entries = binderAccessEntries(binder, {agent, secretary, viceManager});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].chosenAtStart);
    EXPECT_FALSE(entries[1].chosenAtStart);
    EXPECT_EQ(entries[1].label, secretary.fullName.value_or(QString()));
    EXPECT_EQ(binderAccessChange(entries, {true, false, false}), BinderAccessChange{});
    // The ticks follow the order of the entries. The agent was ticked and no longer is, so he goes
    // into the first list, of those who lose access. The secretary is newly ticked and goes into
    // the second. The vice manager is unticked before and after and appears in neither.
    EXPECT_EQ(binderAccessChange(entries, {false, true, false}),
              (BinderAccessChange{{agent.serverId.value_or(QString())}, {secretary.serverId.value_or(QString())}}));
    EXPECT_EQ(binderAccessDialogTitle(hub(), binder), text("دسترسی کاربران دراونل فروش آپارتمان "));
}

} // namespace
