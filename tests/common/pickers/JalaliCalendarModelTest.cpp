/*
 * Checks the calendar's selection and paging state and the year grid's layout arithmetic with no
 * widget involved. The Calendar fixture builds a state bounded by kFirst and kLast and copies its
 * three signals into lists; a test then calls the state directly and compares the getters with
 * what was recorded. The slots run inside the call that emits the signal, so results can be read
 * at once without an event loop. The day-style and year-grid tests need no fixture, because their
 * results follow from the arguments alone.
 */
#include "common/pickers/JalaliCalendarModel.h"

#include "QtPrinters.h"
#include "pickers/PickerPrinters.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using namespace dv;


// The range starts in the middle of a year, so a date early in 1370 clamps to month 8 and not to
// month 1. The test that taps year 1370 rests on that.
const JalaliDate kFirst{1370, 8, 1};
// The first day of its month, so this one value is both the latest date that can be chosen and
// what displayedMonth() gives for that month.
const JalaliDate kLast{1408, 12, 1};

// A calendar over the sheet's fixed range that records what it reports and says.
class Calendar : public ::testing::Test {
protected:
    // Returns a state whose signals feed the lists below. The slots are connected after
    // construction, so a signal emitted by the constructor would not be recorded. They capture the
    // fixture, which outlives the state a test keeps as a local.
    std::unique_ptr<JalaliCalendarPickerState> make(JalaliDate initial, PDatePickerMode mode)
    {
        auto state =
            std::make_unique<JalaliCalendarPickerState>(JalaliCalendarPickerState::Options{initial, kFirst, kLast, mode});
        QObject::connect(state.get(), &JalaliCalendarPickerState::changed,
                         [this](const JalaliDate &d) { reported.push_back(d); });
        QObject::connect(state.get(), &JalaliCalendarPickerState::announcement,
                         [this](const QString &text) { said.append(text); });
        QObject::connect(state.get(), &JalaliCalendarPickerState::monthPageRequested,
                         [this](int page) { pages.push_back(page); });
        return state;
    }

    // Dates from changed, in the order they were emitted. An empty list shows that an action moved
    // the view without choosing a date.
    std::vector<JalaliDate> reported;
    // Pages the state asked its view to turn to, counted from 0 at 1370/08.
    std::vector<int> pages;
    QStringList said;
};

TEST(JalaliDayStyle, PrecedenceOfTheCellLooks)
{
    const JalaliDate today{1402, 5, 10};
    // 1402/05/06 was a Friday.
    ASSERT_EQ(jalaliWeekdayIndex({1402, 5, 6}), 6);
    // The arguments are the date, the selected date, today and the two ends of the range. Here the
    // date is both selected and today, and selected wins.
    EXPECT_EQ(jalaliDayStyle(today, today, today, kFirst, kLast), JalaliDayStyle::selected);
    EXPECT_EQ(jalaliDayStyle(today, {1402, 5, 11}, today, kFirst, kLast), JalaliDayStyle::today);
    EXPECT_EQ(jalaliDayStyle({1402, 5, 6}, today, today, kFirst, kLast), JalaliDayStyle::friday);
    EXPECT_EQ(jalaliDayStyle({1402, 5, 7}, today, today, kFirst, kLast), JalaliDayStyle::plain);
    // A disabled Friday shows the disabled colour, not red.
    EXPECT_EQ(jalaliDayStyle({1402, 5, 6}, today, today, kFirst, {1402, 5, 5}), JalaliDayStyle::disabled);
    // The last date itself belongs to the range: 1408/12/02 is one day too late, while 1408/12/01
    // keeps its normal look.
    EXPECT_EQ(jalaliDayStyle({1408, 12, 2}, today, today, kFirst, kLast), JalaliDayStyle::disabled);
    EXPECT_EQ(jalaliDayStyle({1408, 12, 1}, today, today, kFirst, kLast), JalaliDayStyle::plain);
}

TEST(JalaliYearGrid, ThirtyNineYearsFillThirteenRows)
{
    // Three years go in a row, so 1370 to 1408 gives 39 cells and 39 / 3 = 13 full rows with no
    // filler.
    const JalaliYearGridModel grid{1370, 1408};
    EXPECT_EQ(grid.cellCount(), 39);
    EXPECT_EQ(grid.rowCount(), 13);
    EXPECT_EQ(grid.leadingFillers(), 0);
    for (int cell = 0; cell < grid.cellCount(); ++cell)
        EXPECT_TRUE(grid.isEnabled(cell));
    EXPECT_EQ(grid.yearAt(0), 1370);
    EXPECT_EQ(grid.yearAt(38), 1408);
    EXPECT_EQ(grid.initialScrollOffset(1370), 0);
    EXPECT_EQ(grid.initialScrollOffset(1376), 0);
    // 1402 is cell 32, in row 32 / 3 = 10 by integer division. The grid opens two rows above it,
    // at 8 * 52 = 416; for 1376, in row 2, the same sum gives 0.
    EXPECT_EQ(grid.initialScrollOffset(1402), (32 / 3 - 2) * 52);
}

TEST(JalaliYearGrid, FewYearsSitInTheMiddle)
{
    // Ten years are padded to 18 cells. The 8 spare cells are split evenly, so the years take
    // cells 4 to 13.
    const JalaliYearGridModel grid{1400, 1409};
    EXPECT_EQ(grid.cellCount(), 18);
    EXPECT_EQ(grid.leadingFillers(), 4);
    for (int cell = 0; cell < 18; ++cell)
        EXPECT_EQ(grid.isEnabled(cell), cell >= 4 && cell < 14) << cell;
    EXPECT_EQ(grid.yearAt(4), 1400);
    EXPECT_EQ(grid.initialScrollOffset(1409), 0);
    // With 11 years there are 7 spare cells; 7 / 2 rounds down to 3 in front, which leaves 4
    // behind.
    const JalaliYearGridModel odd{1400, 1410};
    EXPECT_EQ(odd.leadingFillers(), 3);
}

TEST(JalaliYearGrid, OpensScrolledOnlyWhenTheRangeIsLong)
{
    struct Case { int first; int last; int highlighted; int offset; };
    // The offset is held at 0 or more: 1371 is in row 0, which would otherwise give -2 * 52 =
    // -104. The 17-year case gives 0 although its year sits in row 16 / 3 = 5, so there the length
    // of the range decides.
    const Case cases[] = {
        {1390, 1400, 1400, 0},                 // 11 years: the grid is not scrolled
        {1370, 1408, 1400, (30 / 3 - 2) * 52}, // 416
        {1370, 1408, 1371, 0},                 // never above the top
        {1383, 1400, 1400, (17 / 3 - 2) * 52}, // exactly 18 years already scroll
        {1384, 1400, 1400, 0},                 // 17 do not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ((JalaliYearGridModel{c.first, c.last}.initialScrollOffset(c.highlighted)), c.offset);
    }
    // Compares with a plain number, so this expectation does not depend on the arithmetic written
    // in the table.
    EXPECT_EQ((JalaliYearGridModel{1370, 1408}.initialScrollOffset(1400)), 416);
}

TEST_F(Calendar, MonthPagesOfTheSheetsRange)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    // 38 years of 12 months plus the 4 months from 08 to 12 make 460 steps, so there are 461
    // pages, numbered 0 to 460.
    EXPECT_EQ(calendar->monthPageCount(), 461);
    EXPECT_EQ(calendar->pageOfMonth({1370, 8, 1}), 0);
    EXPECT_EQ(calendar->pageOfMonth({1408, 12, 1}), 460);
    EXPECT_EQ(calendar->monthOfPage(460), (JalaliDate{1408, 12, 1}));
    EXPECT_FALSE(calendar->canGoBackFrom({1370, 8, 1}));
    EXPECT_TRUE(calendar->canGoBackFrom({1370, 9, 1}));
    EXPECT_FALSE(calendar->canGoForwardFrom({1408, 12, 1}));
    EXPECT_TRUE(calendar->canGoForwardFrom({1408, 11, 1}));
    // In Esfand 1408 only the first day can be chosen.
    EXPECT_TRUE(calendar->isDayEnabled({1408, 12, 1}));
    EXPECT_FALSE(calendar->isDayEnabled({1408, 12, 2}));
    // The day just before the range, as month 7 has 30 days.
    EXPECT_FALSE(calendar->isDayEnabled({1370, 7, 30}));
}

TEST_F(Calendar, OpensOnTheInitialDate)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    EXPECT_EQ(calendar->view(), PDatePickerMode::day);
    EXPECT_EQ(calendar->displayedMonth(), (JalaliDate{1402, 5, 1}));
    EXPECT_EQ(calendar->selectedDate(), (JalaliDate{1402, 5, 10}));
    calendar->announceInitialDate();
    // The second call must add nothing to what was said, and announcing the date must not count as
    // choosing it.
    calendar->announceInitialDate();
    EXPECT_EQ(said, QStringList{jalaliAnnouncedDate({1402, 5, 10})});
    EXPECT_TRUE(reported.empty());
}

TEST_F(Calendar, TappingADayReportsIt)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    calendar->tapDay({1402, 5, 20});
    calendar->tapDay({1408, 12, 2}); // disabled
    EXPECT_EQ(reported, (std::vector<JalaliDate>{{1402, 5, 20}}));
    EXPECT_EQ(calendar->selectedDate(), (JalaliDate{1402, 5, 20}));
}

TEST_F(Calendar, SwitchingViewsInADayCalendar)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    calendar->toggleView();
    EXPECT_EQ(calendar->view(), PDatePickerMode::year);
    calendar->toggleView();
    EXPECT_EQ(calendar->view(), PDatePickerMode::day);
    // One announcement per switch: going to the years says "02", and coming back to the days says
    // the month title.
    EXPECT_EQ(said, (QStringList{QStringLiteral("02"), jalaliMonthYearTitle({1402, 5, 10})}));
}

TEST_F(Calendar, TappingAYearInADayCalendarShowsItsMonthWithoutSelecting)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    calendar->toggleView();
    calendar->tapYear(1395);
    EXPECT_EQ(calendar->view(), PDatePickerMode::day);
    // The shown month, 5, carries over to the tapped year, while the selection stays in 1402.
    EXPECT_EQ(calendar->displayedMonth(), (JalaliDate{1395, 5, 1}));
    EXPECT_EQ(calendar->selectedDate(), (JalaliDate{1402, 5, 10}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(Calendar, AYearOnlyCalendarReportsATappedYearAtOnceClamped)
{
    auto calendar = make({1402, 1, 1}, PDatePickerMode::year);
    EXPECT_EQ(calendar->view(), PDatePickerMode::year);
    calendar->toggleView(); // no header in a year-only calendar
    EXPECT_EQ(calendar->view(), PDatePickerMode::year);
    // The tap changes the year and keeps month 1, which gives a date before the range, so it is
    // raised to 1370/08/01.
    calendar->tapYear(1370);
    EXPECT_EQ(reported, (std::vector<JalaliDate>{{1370, 8, 1}}));
    calendar->tapYear(1396);
    // Month 8 is left over from the clamp above; without that earlier tap the result would be in
    // month 1.
    EXPECT_EQ(reported.back(), (JalaliDate{1396, 8, 1}));
    calendar->tapYear(1369); // outside the range: disabled
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(calendar->view(), PDatePickerMode::year);
}

TEST_F(Calendar, SelectingFromOutsideClampsShowsAndReports)
{
    auto calendar = make({1402, 5, 10}, PDatePickerMode::day);
    // The date is clamped before it is shown and reported, so the signal carries 1408/12/01 and
    // not the date passed in.
    calendar->selectDate({1410, 1, 1});
    EXPECT_EQ(calendar->selectedDate(), kLast);
    EXPECT_EQ(calendar->displayedMonth(), kLast);
    EXPECT_EQ(pages, std::vector<int>{460});
    EXPECT_EQ(reported, std::vector<JalaliDate>{kLast});
    calendar->selectDate({1402, 5, 12});
    EXPECT_EQ(pages.back(), calendar->pageOfMonth({1402, 5, 1}));
    EXPECT_EQ(reported.back(), (JalaliDate{1402, 5, 12}));
}

TEST_F(Calendar, ShowingTheSameMonthAgainDoesNothing)
{
    auto calendar = make({1402, 1, 1}, PDatePickerMode::year);
    int changes = 0;
    QObject::connect(calendar.get(), &JalaliCalendarPickerState::displayedMonthChanged, [&] { ++changes; });
    // The day plays no part in the comparison: 1402/01/20 lies in the month already shown, so no
    // signal follows.
    calendar->setDisplayedMonth({1402, 1, 20});
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(reported.empty());
    calendar->setDisplayedMonth({1402, 2, 20});
    EXPECT_EQ(changes, 1);
    // In a year calendar a newly displayed month is also reported, with day 1 instead of the 20
    // passed in.
    EXPECT_EQ(reported, (std::vector<JalaliDate>{{1402, 2, 1}}));
}

} // namespace
