/*
 * Drives the calendar widget with mouse events and checks that the pager, the header, the year
 * grid and the state behind them agree. A test calls open() first, which lays the picker out at a
 * fixed size, and then clicks at positions the widgets themselves report. Dates from the changed
 * signal are collected, so an empty list shows that paging or switching views chose nothing. Which
 * child widgets exist depends on the mode and view, so tests check the pointers for null and ask
 * the picker again after a switch.
 */
#include "common/pickers/CalendarModeHeader.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/pickers/JalaliCalendarPicker.h"
#include "common/pickers/JalaliDayGrid.h"
#include "common/pickers/JalaliMonthPager.h"
#include "common/pickers/JalaliYearGrid.h"
#include "common/controls/Buttons.h"

#include "QtPrinters.h"
#include "TestClock.h"
#include "pickers/PickerPrinters.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace dv;

// A calendar of the sheet's range, shown right to left at the sheet's size.
class CalendarWidget : public ::testing::Test {
protected:
    // Direction and size are set before show(), and pending events are handled before returning,
    // so the geometry a test reads is already settled.
    void open(JalaliDate initial, PDatePickerMode mode)
    {
        picker = std::make_unique<JalaliCalendarPicker>(JalaliCalendarPickerState::Options{initial, DatePickerSheet::kFirstDate, DatePickerSheet::kLastDate, mode});
        QObject::connect(picker.get(), &JalaliCalendarPicker::changed,
                         [this](const JalaliDate &d) { reported.push_back(d); });
        picker->setLayoutDirection(Qt::RightToLeft);
        picker->resize(550, 370);
        picker->show();
        QApplication::processEvents();
    }

    // Clicks the centre of a day's cell in the month now shown. The grid is looked up on each call
    // because the current page can change between taps.
    void tapDay(int day)
    {
        JalaliDayGrid *grid = picker->monthPager()->currentGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(day).center().toPoint());
    }

    // Declared before the picker so that it is built first and destroyed after it, as members are
    // destroyed in reverse order.
    test::TestClock clock;
    std::unique_ptr<JalaliCalendarPicker> picker;
    std::vector<JalaliDate> reported;
};

TEST_F(CalendarWidget, TappingADayReportsIt)
{
    open({1402, 5, 10}, PDatePickerMode::day);
    ASSERT_NE(picker->monthPager(), nullptr);
    tapDay(20);
    EXPECT_EQ(reported, (std::vector<JalaliDate>{{1402, 5, 20}}));
    EXPECT_EQ(picker->state()->selectedDate(), (JalaliDate{1402, 5, 20}));
}

TEST_F(CalendarWidget, SaturdayIsTheRightmostColumn)
{
    open({1403, 2, 10}, PDatePickerMode::day);
    JalaliDayGrid *grid = picker->monthPager()->currentGrid();
    // Ordibehesht 1403 began on a Saturday, so day 1 is the first cell on the right.
    EXPECT_GT(grid->dayRect(1).center().x(), grid->width() * 6 / 7.0);
    // The seven days fill the row from right to left, so day 7, a Friday, lies in the leftmost
    // seventh.
    EXPECT_LT(grid->dayRect(7).center().x(), grid->width() / 7.0);
    // Day 8 starts the second row directly under day 1. Equality holds because QRectF::bottom() is
    // top plus height, unlike QRect::bottom(), which is one less.
    EXPECT_EQ(grid->dayRect(8).top(), grid->dayRect(1).bottom());
}

TEST_F(CalendarWidget, DaysAfterTheLastDateCannotBeTapped)
{
    open({1408, 12, 1}, PDatePickerMode::day);
    tapDay(2);
    tapDay(29);
    EXPECT_TRUE(reported.empty());
    // No later month lies in the range, so the button is disabled and its tooltip has no month to
    // name.
    EXPECT_FALSE(picker->monthPager()->nextButton()->isEnabled());
    EXPECT_TRUE(picker->monthPager()->nextButton()->toolTip().isEmpty());
    EXPECT_TRUE(picker->monthPager()->previousButton()->isEnabled());
    // Day 1 is already the selected date, and tapping it is still reported.
    tapDay(1);
    EXPECT_EQ(reported, std::vector<JalaliDate>{DatePickerSheet::kLastDate});
}

TEST_F(CalendarWidget, TheNavigationButtonsTurnMonthsWithinTheRange)
{
    open({1370, 8, 15}, PDatePickerMode::day);
    JalaliMonthPager *pager = picker->monthPager();
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    EXPECT_TRUE(pager->previousButton()->toolTip().isEmpty());
    EXPECT_TRUE(pager->nextButton()->toolTip().endsWith(QStringLiteral("1370/09")));
    // The previous month's button is on the right in a right-to-left calendar.
    EXPECT_GT(pager->previousButton()->geometry().center().x(), pager->nextButton()->geometry().center().x());

    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    // Read straight after the click, without advancing the clock: the pager, the state and the
    // title have to name the target month at once.
    EXPECT_EQ(pager->currentMonth(), (JalaliDate{1370, 9, 1}));
    EXPECT_EQ(picker->state()->displayedMonth(), (JalaliDate{1370, 9, 1}));
    EXPECT_EQ(picker->modeHeader()->title(), jalaliMonthYearTitle({1370, 9, 1}));
    EXPECT_TRUE(pager->previousButton()->toolTip().endsWith(QStringLiteral("1370/08")));
    // Turning pages changes what is shown, not what is chosen.
    EXPECT_TRUE(reported.empty());
    QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
    EXPECT_EQ(pager->currentMonth(), (JalaliDate{1370, 8, 1}));
}

TEST_F(CalendarWidget, DraggingTowardTheRightBringsTheNextMonth)
{
    open({1402, 5, 10}, PDatePickerMode::day);
    JalaliDayGrid *grid = picker->monthPager()->currentGrid();
    const QPoint from(100, 60);
    QTest::mousePress(grid, Qt::LeftButton, {}, from);
    // The move is built by hand so that it names no button as its cause but the left one as held
    // down, which is how a drag looks to a widget.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(120, 0)), grid->mapToGlobal(QPointF(from + QPoint(120, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, from + QPoint(120, 0));
    // Pages run from right to left, so the next month lies on the left and comes in when the
    // content is pulled to the right.
    EXPECT_EQ(picker->monthPager()->currentMonth(), (JalaliDate{1402, 6, 1}));
    // The press and release of a drag must not count as a tap on a day.
    EXPECT_TRUE(reported.empty());
}

TEST_F(CalendarWidget, TheHeaderSwitchesToTheYearsAndATappedYearBack)
{
    open({1402, 5, 10}, PDatePickerMode::day);
    QTest::mouseClick(picker->modeHeader()->titleButton(), Qt::LeftButton);
    ASSERT_NE(picker->yearGrid(), nullptr);
    EXPECT_EQ(picker->state()->view(), PDatePickerMode::year);
    // The year grid lies below the header.
    EXPECT_GE(picker->yearGrid()->geometry().top(), CalendarModeHeader::kHeight);

    // Cell numbers equal the year minus 1370 because a grid of 39 years has no fillers in front;
    // 1395 is cell 25.
    picker->yearGrid()->tapCell(1395 - 1370);
    QApplication::processEvents();
    EXPECT_EQ(picker->state()->view(), PDatePickerMode::day);
    ASSERT_NE(picker->monthPager(), nullptr);
    EXPECT_EQ(picker->monthPager()->currentMonth(), (JalaliDate{1395, 5, 1}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(CalendarWidget, TheHeaderChevronTurnsHalfATurnWithTheView)
{
    open({1402, 5, 10}, PDatePickerMode::day);
    CalendarModeHeader *header = picker->modeHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->arrowTurns(), 0.0);
    QTest::mouseClick(header->titleButton(), Qt::LeftButton);
    // The turn is animated: until the clock advances, the arrow is short of its goal, and after
    // 200 it stands at exactly 0.5.
    EXPECT_LT(header->arrowTurns(), 0.5);
    clock.advance(200);
    EXPECT_EQ(header->arrowTurns(), 0.5);
    QTest::mouseClick(header->titleButton(), Qt::LeftButton);
    clock.advance(200);
    // The second switch turns the arrow back to 0 and not on to a full turn.
    EXPECT_EQ(header->arrowTurns(), 0.0);
}

TEST_F(CalendarWidget, AYearOnlyCalendarHasNoHeaderAndReportsAtOnce)
{
    open({1395, 1, 1}, PDatePickerMode::year);
    EXPECT_EQ(picker->modeHeader(), nullptr);
    ASSERT_NE(picker->yearGrid(), nullptr);
    EXPECT_EQ(picker->yearGrid()->geometry().top(), 0);
    JalaliYearGrid *grid = picker->yearGrid();
    const QRectF cell = grid->cellRect(1396 - 1370);
    // cellRect() and ensureVisible() both use the coordinates of the scrolled content, so the
    // click goes to grid->widget(), after the cell has been scrolled into view.
    grid->ensureVisible(int(cell.center().x()), int(cell.center().y()));
    QTest::mouseClick(grid->widget(), Qt::LeftButton, {}, cell.center().toPoint());
    // The tap replaces the year and keeps month 1 and day 1 of the initial date.
    EXPECT_EQ(reported, (std::vector<JalaliDate>{{1396, 1, 1}}));
    EXPECT_EQ(picker->state()->view(), PDatePickerMode::year);
}

TEST_F(CalendarWidget, TheYearGridOpensNearTheShownYear)
{
    open({1402, 5, 10}, PDatePickerMode::year);
    // 1402 is in row 32 / 3 = 10, so the wanted offset is 8 * 52 = 416. A scroll bar holds its
    // value at its maximum, which depends on the height of the view, so the smaller of the two is
    // expected.
    EXPECT_EQ(picker->yearGrid()->verticalScrollBar()->value(),
              std::min((32 / 3 - 2) * 52, picker->yearGrid()->verticalScrollBar()->maximum()));
}

} // namespace
