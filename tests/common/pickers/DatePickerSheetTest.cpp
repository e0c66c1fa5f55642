/*
 * Opens a DatePickerSheet over a window, clicks it as a user would and checks the milliseconds it
 * delivers. The fixture's open method collects the selected signal and moves the test clock past
 * the entrance; a test then taps, confirms or closes, and waits for the dialog to be gone before
 * it reads what was delivered. The expected values are mostly midnights, worked out from a
 * Gregorian or a Jalali date.
 */
#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/pickers/JalaliCalendarPicker.h"
#include "common/pickers/JalaliDayGrid.h"
#include "common/pickers/JalaliMonthPager.h"
#include "common/pickers/JalaliYearGrid.h"
#include "common/text/AppText.h"

#include "QtPrinters.h"
#include "TestClock.h"
#include "pickers/PickerPrinters.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace dv;

// A window to open the sheet over, and what the sheet delivered.
class Sheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 800);
        window.show();
    }

    DatePickerSheet *open(DatePickerSheet::Options options = {})
    {
        auto *sheet = new DatePickerSheet(options);
        QObject::connect(sheet, &DatePickerSheet::selected, [this](qint64 millis) { delivered.push_back(millis); });
        sheet->show(&window);
        clock.advance(250); // the dialog's entrance
        return sheet;
    }

    void tapDay(DatePickerSheet *sheet, int day)
    {
        // The grid is asked for anew at each tap, since it belongs to the month on display. The
        // day's rectangle is in the grid's own coordinates, as mouseClick expects.
        JalaliDayGrid *grid = sheet->calendar()->monthPager()->currentGrid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(day).center().toPoint());
    }

    bool waitUntilGone(QPointer<AppDialog> dialog)
    {
        // The QPointer turns null when the dialog is destroyed, so this waits for its deletion and
        // not just for its hiding. It gives up after 2000 ms of the test clock.
        return clock.advanceUntil([&] { return dialog.isNull(); }, 2000);
    }

    test::TestClock clock;
    QWidget window;
    std::vector<qint64> delivered;
};

qint64 midnight(QDate day)
{
    // The zone is named so that the expected value does not follow the machine's own. At an offset
    // of +3:30, midnight of 23 July 2023 is 20:30 UTC on 22 July.
    return QDateTime(day, QTime(0, 0), QTimeZone("Asia/Tehran")).toMSecsSinceEpoch();
}

TEST_F(Sheet, TheShellHasTheTitleIconAndWidth)
{
    DatePickerSheet *sheet = open({QStringLiteral("انتخاب سال ساخت"), std::nullopt, PDatePickerMode::day});
    ASSERT_NE(sheet->dialog(), nullptr);
    EXPECT_EQ(sheet->dialog()->options().width, 550);
    EXPECT_EQ(sheet->dialog()->options().title, QStringLiteral("انتخاب سال ساخت"));
    ASSERT_TRUE(sheet->dialog()->options().icon);
    EXPECT_EQ(sheet->dialog()->options().icon->icon, AppIcon::mdi(QStringLiteral("calendar")));
    EXPECT_FALSE(sheet->dialog()->options().showSearch);
    EXPECT_TRUE(sheet->dialog()->options().barrierDismissible);
    EXPECT_EQ(DatePickerSheet::Options().title, QStringLiteral("انتخاب تاریخ"));
    EXPECT_EQ(sheet->calendar()->size(), QSize(550, 370));
    EXPECT_EQ(sheet->confirmButton()->labelText()->text(), QStringLiteral("انتخاب"));
    EXPECT_EQ(sheet->todayButton()->labelText()->text(), QStringLiteral("امروز"));
}

TEST_F(Sheet, TodayThenConfirmDeliversTodaysMidnight)
{
    // Starting from a day in the past shows that the button really moves the selection.
    DatePickerSheet *sheet = open({DatePickerSheet::Options().title, midnight(QDate(2023, 7, 23)), PDatePickerMode::day});
    QPointer<AppDialog> dialog = sheet->dialog();
    QTest::mouseClick(sheet->todayButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->calendar()->state()->selectedDate(), jalaliToday());
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    // The midnight of today is expected, not the moment of the click.
    EXPECT_EQ(delivered, std::vector<qint64>{midnight(QDate::currentDate())});
}

TEST_F(Sheet, AChosenDayIsItsLocalMidnight)
{
    // 25 March 2021 is 5 Farvardin 1400, so the sheet opens on month 1 of 1400. Tapping day 1
    // there must give 21 March 2021.
    DatePickerSheet *sheet = open({DatePickerSheet::Options().title, midnight(QDate(2021, 3, 25)), PDatePickerMode::day});
    EXPECT_EQ(sheet->calendar()->state()->displayedMonth(), (JalaliDate{1400, 1, 1}));
    QPointer<AppDialog> dialog = sheet->dialog();
    tapDay(sheet, 1);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    EXPECT_EQ(delivered, std::vector<qint64>{midnight(QDate(2021, 3, 21))});
}

TEST_F(Sheet, AYearTappedInYearModeIsTheFirstOfItsDisplayedMonth)
{
    DatePickerSheet *sheet = open({DatePickerSheet::Options().title, jalaliLocalMidnightMillis({1395, 1, 1}),
                                   PDatePickerMode::year});
    EXPECT_EQ(sheet->todayButton(), nullptr);
    QPointer<AppDialog> dialog = sheet->dialog();
    // The cells count from 1370, so 1396 is cell 26. The displayed month stays the first, which
    // makes the result 1396/1/1, or 21 March 2017.
    sheet->calendar()->yearGrid()->tapCell(1396 - 1370);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    EXPECT_EQ(delivered, std::vector<qint64>{jalaliLocalMidnightMillis({1396, 1, 1})});
    EXPECT_EQ(delivered[0], midnight(QDate(2017, 3, 21)));
}

TEST_F(Sheet, ClosingOtherwiseDeliversNothing)
{
    DatePickerSheet *sheet = open();
    QPointer<AppDialog> dialog = sheet->dialog();
    // A day is chosen first, so there is a selection that closing could wrongly deliver.
    tapDay(sheet, 10);
    QTest::mouseClick(sheet->dialog()->closeControl(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));

    sheet = open();
    // The first dialog is gone by now, so the pointer has to be set to the new one before the
    // wait.
    dialog = sheet->dialog();
    QTest::mouseClick(sheet->dialog(), Qt::LeftButton, {}, QPoint(5, 5)); // outside the card
    ASSERT_TRUE(waitUntilGone(dialog));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(Sheet, ConfirmingAtOnceGivesTheInitialValue)
{
    // Ten in the morning, 36,000,000 ms after midnight. Confirming without a tap must return this
    // very value, not the midnight of the selected day.
    const qint64 stored = midnight(QDate(2023, 7, 23)) + 10 * 3600 * 1000LL;
    DatePickerSheet *sheet = open({DatePickerSheet::Options().title, stored, PDatePickerMode::day});
    EXPECT_EQ(sheet->calendar()->state()->selectedDate(), (JalaliDate{1402, 5, 1}));
    QPointer<AppDialog> dialog = sheet->dialog();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    EXPECT_EQ(delivered, std::vector<qint64>{stored});
}

TEST_F(Sheet, ConfirmingAtOnceWithoutInitialValueGivesTheMomentOfShowing)
{
    // Read before opening and again after closing, the system time brackets the value the sheet
    // may deliver.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    DatePickerSheet *sheet = open();
    QPointer<AppDialog> dialog = sheet->dialog();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    // Asserted rather than expected, because the lines below read the first element.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_GE(delivered[0], before);
    EXPECT_LE(delivered[0], QDateTime::currentMSecsSinceEpoch());
}

TEST_F(Sheet, AnInitialValueBeforeTheYearsShowsTheFirstDay)
{
    // The year 1350 lies before the first date offered, so the selection moves up to that date.
    // Confirming then delivers its midnight, unlike an initial value within the range, which comes
    // back unchanged.
    DatePickerSheet *sheet = open({DatePickerSheet::Options().title, jalaliLocalMidnightMillis({1350, 3, 3}),
                                   PDatePickerMode::day});
    EXPECT_EQ(sheet->calendar()->state()->selectedDate(), DatePickerSheet::kFirstDate);
    QPointer<AppDialog> dialog = sheet->dialog();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(dialog));
    EXPECT_EQ(delivered, std::vector<qint64>{jalaliLocalMidnightMillis(DatePickerSheet::kFirstDate)});
}

} // namespace
