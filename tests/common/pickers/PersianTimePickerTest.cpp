/*
 * Works the time picker as a user would, by clicking the dial, pressing the header boxes and
 * typing into the fields, and checks the state behind it. A test calls open() first and, for typed
 * entry, switchToTypedEntry(), because the dial and the fields are not shown together and dial()
 * is null while typing. What the user does ends up in state(), and changed signals are collected
 * in a list. Together they tell a real change of time from a mere change of unit or entry mode.
 */
#include "common/controls/Buttons.h"
#include "common/pickers/PersianTimeDial.h"
#include "common/pickers/PersianTimeInput.h"
#include "common/pickers/PersianTimePicker.h"
#include "common/pickers/PersianTimePickerHeader.h"

#include "QtPrinters.h"
#include "pickers/PickerPrinters.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace dv;

// A picker as the notes sheet holds it, recording every reported time.
class TimePicker : public ::testing::Test {
protected:
    // Builds and shows a picker, replacing an earlier one, so a test may call this several times.
    // The list of reported times is not cleared in between. The default format is a 24-hour one.
    void open(TimeOfDay initial, TimeFormatShape format = TimeFormatShape::hColonMm, bool always24 = false,
              Qt::Orientation orientation = Qt::Vertical)
    {
        PersianTimePickerState::Options options;
        options.initialTime = initial;
        options.localeFormat = format;
        options.alwaysUse24HourFormat = always24;
        picker = std::make_unique<PersianTimePicker>(options, orientation);
        QObject::connect(picker.get(), &PersianTimePicker::changed, [this](const TimeOfDay &t) { reported.push_back(t); });
        picker->setLayoutDirection(Qt::RightToLeft);
        picker->show();
        // Focus works only in the active window, and the typing tests depend on it.
        QApplication::setActiveWindow(picker.get());
        QApplication::processEvents();
    }

    // Clicks a point given in the dial's own coordinates. A click is a press and release without a
    // move between them, which the dial treats as a tap.
    void clickDialAt(QPointF point) { QTest::mouseClick(picker->dial(), Qt::LeftButton, {}, point.toPoint()); }

    // Replaces the field's text and commits it with Return. The keys are sent to the given field
    // itself, so Return still reaches it if typing two digits has moved the focus on to the
    // minute.
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Leaves the dial for the text fields. Callers use picker->input() afterwards, so a missing
    // input is reported here first.
    void switchToTypedEntry()
    {
        QTest::mouseClick(picker->entryModeButton(), Qt::LeftButton);
        ASSERT_NE(picker->input(), nullptr);
    }

    std::unique_ptr<PersianTimePicker> picker;
    // Times from changed, in order of emission; an empty list shows that no action altered the
    // time.
    std::vector<TimeOfDay> reported;
};

TEST_F(TimePicker, BoxSizesFollowTheEntryModeAndOrientation)
{
    open({9, 30});
    EXPECT_EQ(picker->boxSize(), QSize(328, 484));
    switchToTypedEntry();
    EXPECT_EQ(picker->boxSize(), QSize(328, 226));
    // A new picker starts on the dial again, so this is the size of the dial in the horizontal
    // layout.
    open({9, 30}, TimeFormatShape::hColonMm, false, Qt::Horizontal);
    EXPECT_EQ(picker->boxSize(), QSize(528, 304));
}

TEST_F(TimePicker, APersianClockUsesTheTwentyFourHourDial)
{
    open({9, 30}, PersianTimePickerState::persianTimeFormat());
    EXPECT_TRUE(picker->state()->usesTwentyFourHourDial());
    // With 24 hours there is no half of the day to choose, so the header has no control for it.
    EXPECT_EQ(picker->header()->periodControl(), nullptr);
}

TEST_F(TimePicker, TappingThreeOClockSetsTheHourThenGoesToMinutes)
{
    open({9, 30});
    PersianTimeDial *dial = picker->dial();
    // A point at mid height, 30 pixels in from the right edge, a quarter turn clockwise from the
    // top.
    const QPointF threeOClock(dial->width() - 30, dial->height() / 2.0);
    clickDialAt(threeOClock);
    // The 24-hour dial spreads a whole day over one turn, so a quarter turn is 24 / 4 = 6 o'clock,
    // not 3. The minutes are kept.
    EXPECT_EQ(reported, (std::vector<TimeOfDay>{{6, 30}}));
    EXPECT_EQ(picker->state()->mode(), TimePickerMode::minute);
}

TEST_F(TimePicker, DraggingInTheTwelveHourDialKeepsTheAfternoon)
{
    open({14, 30}, TimeFormatShape::hColonMmPeriod);
    PersianTimeDial *dial = picker->dial();
    const QPointF centre(dial->width() / 2.0, dial->height() / 2.0);
    // The pointer goes from the top of the dial, through a point between 12 and 1, to the right,
    // which is 3 on a 12-hour dial. The start was 14:30, so the 3 must be read as 15.
    QTest::mousePress(dial, Qt::LeftButton, {}, (centre + QPointF(0, -60)).toPoint());
    QTest::mouseMove(dial, (centre + QPointF(30, -50)).toPoint());
    QTest::mouseMove(dial, (centre + QPointF(60, 0)).toPoint());
    EXPECT_TRUE(dial->isDragging());
    QTest::mouseRelease(dial, Qt::LeftButton, {}, (centre + QPointF(60, 0)).toPoint());
    EXPECT_FALSE(dial->isDragging());
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{15, 30}));
    // Letting go after a drag in hour mode moves on to the minutes, just as a tap does.
    EXPECT_EQ(picker->state()->mode(), TimePickerMode::minute);
}

TEST_F(TimePicker, TappedMinutesSnapToTheNearestFive)
{
    struct Case { int minute; int snapped; };
    // 57 is nearer to 55 than to 60. 58 rounds to 60, which wraps to 0 while the hour stays 10.
    for (const Case c : {Case{57, 55}, Case{58, 0}, Case{12, 10}}) {
        SCOPED_TRACE(c.minute);
        // The starting minute, 40, is not among the expected results, so a tap that missed the
        // dial could not pass.
        open({10, 40});
        picker->state()->changeMode(TimePickerMode::minute);
        clickDialAt(picker->dial()->pointForTime({10, c.minute}, TimePickerMode::minute));
        EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{10, c.snapped}));
        // After a tapped minute the mode stays as it is; there is no further unit to go on to.
        EXPECT_EQ(picker->state()->mode(), TimePickerMode::minute);
    }
}

TEST_F(TimePicker, TheAfternoonHalfMovesTheHourByTwelveOnce)
{
    open({9, 30}, TimeFormatShape::hColonMmPeriod);
    PersianDayPeriodControl *period = picker->header()->periodControl();
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->afternoonHalf()->text(), QStringLiteral("ب.ظ"));
    QTest::mouseClick(period->afternoonHalf(), Qt::LeftButton);
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{21, 30}));
    // The afternoon is already chosen, so a second click must not add another twelve hours or
    // report again.
    QTest::mouseClick(period->afternoonHalf(), Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<TimeOfDay>{{21, 30}}));
    QTest::mouseClick(period->morningHalf(), Qt::LeftButton);
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{9, 30}));
}

TEST_F(TimePicker, TheHeaderBoxesChooseTheUnit)
{
    open({9, 30});
    PersianTimePickerHeader *header = picker->header();
    EXPECT_TRUE(header->hourControl()->isCurrentUnit());
    // Hours on the left, minutes on the right, whatever the page's direction.
    EXPECT_LT(header->hourControl()->geometry().center().x(), header->minuteControl()->geometry().center().x());
    QTest::mouseClick(header->minuteControl(), Qt::LeftButton);
    EXPECT_EQ(picker->state()->mode(), TimePickerMode::minute);
    EXPECT_EQ(header->minuteControl()->text(), minuteText({9, 30}));
    QTest::mouseClick(header->hourControl(), Qt::LeftButton);
    EXPECT_EQ(picker->state()->mode(), TimePickerMode::hour);
    // Choosing which unit to edit is not a change of time.
    EXPECT_TRUE(reported.empty());
}

TEST_F(TimePicker, TheEntryButtonSaysWhereItGoes)
{
    open({9, 30});
    // The tooltip names the mode a click leads to, not the one now shown, so it changes with each
    // switch.
    EXPECT_EQ(picker->entryModeButton()->toolTip(), QStringLiteral("تغییر به حالت ورود دستی"));
    switchToTypedEntry();
    EXPECT_EQ(picker->entryModeButton()->toolTip(), QStringLiteral("تغییر به حالت انتخاب از ساعت"));
    EXPECT_EQ(picker->dial(), nullptr);
}

TEST_F(TimePicker, TypedHoursOnATwelveHourClock)
{
    struct Case { TimeOfDay initial; const char *typed; int hour; };
    // The half of the day comes from the time already selected. In the afternoon "12" is noon and
    // "3" is 15; in the morning "12" is midnight, hour 0.
    const Case cases[] = {{{15, 0}, "12", 12}, {{15, 0}, "3", 15}, {{9, 0}, "12", 0}, {{9, 0}, "3", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open(c.initial, TimeFormatShape::hColonMmPeriod);
        switchToTypedEntry();
        typeInto(picker->input()->hourField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(picker->state()->selectedTime().hour, c.hour);
        EXPECT_FALSE(picker->input()->showsError());
    }
}

TEST_F(TimePicker, TypedHoursWhenThePlatformForcesTwentyFourHours)
{
    // The 24-hour setting overrides the format with a period. "12" then stays 12 although the time
    // is in the morning, and "0" is accepted, which a 12-hour clock refuses.
    for (const auto &[typed, hour] : {std::pair{"12", 12}, std::pair{"0", 0}}) {
        open({9, 10}, TimeFormatShape::hColonMmPeriod, true);
        switchToTypedEntry();
        typeInto(picker->input()->hourField(), QString::fromUtf8(typed));
        EXPECT_EQ(picker->state()->selectedTime().hour, hour);
    }
}

TEST_F(TimePicker, APersianClockTakesAfternoonHoursTyped)
{
    open({9, 10}, PersianTimePickerState::persianTimeFormat());
    switchToTypedEntry();
    typeInto(picker->input()->hourField(), QStringLiteral("15"));
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{15, 10}));
    EXPECT_FALSE(picker->input()->hourField()->isInError());
}

TEST_F(TimePicker, OutOfRangeTypedValuesAreMarkedAndChangeNothing)
{
    open({9, 10});
    switchToTypedEntry();
    // The hours end at 23 and the minutes at 59, so 24 and 60 are the first values refused. Each
    // field carries its own error mark, and the selected time stays as it was.
    typeInto(picker->input()->hourField(), QStringLiteral("24"));
    EXPECT_TRUE(picker->input()->hourField()->isInError());
    EXPECT_TRUE(picker->input()->showsError());
    EXPECT_EQ(picker->input()->errorText(), QStringLiteral("زمان معتبر نیست."));
    typeInto(picker->input()->minuteField(), QStringLiteral("60"));
    EXPECT_TRUE(picker->input()->minuteField()->isInError());
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{9, 10}));
    EXPECT_TRUE(reported.empty());
    // Valid values in both fields clear the error. A single digit is enough: "5" is minute 5.
    typeInto(picker->input()->hourField(), QStringLiteral("8"));
    typeInto(picker->input()->minuteField(), QStringLiteral("5"));
    EXPECT_FALSE(picker->input()->showsError());
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{8, 5}));
}

TEST_F(TimePicker, BackToTheDialAppliesTheTypedHourFirst)
{
    open({9, 10});
    switchToTypedEntry();
    // The text is set without pressing Return, so the switch back to the dial has to commit it;
    // otherwise 17 would be lost and the header would still show 9.
    picker->input()->hourField()->setText(QStringLiteral("17"));
    QTest::mouseClick(picker->entryModeButton(), Qt::LeftButton);
    EXPECT_EQ(picker->state()->selectedTime(), (TimeOfDay{17, 10}));
    ASSERT_NE(picker->dial(), nullptr);
    EXPECT_EQ(picker->header()->hourControl()->text(), hourText({17, 10}, picker->state()->format()));
}

TEST_F(TimePicker, AValidTwoDigitHourMovesOnToTheMinute)
{
    open({9, 10});
    switchToTypedEntry();
    picker->input()->hourField()->setFocus();
    picker->input()->hourField()->selectAll();
    // No Return is sent: the second digit completes a valid hour and moves the focus by itself.
    // The old text is selected first, so the digits replace it.
    QTest::keyClicks(picker->input()->hourField(), QStringLiteral("11"));
    EXPECT_TRUE(picker->input()->minuteField()->hasFocus());
}

} // namespace
