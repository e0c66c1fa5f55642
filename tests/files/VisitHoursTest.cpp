/*
 * Checks the visiting hours of a file on three levels: the VisitHours record with its day bits,
 * the reading of a stored time into wheel positions, and the editor dialog with its range picker.
 * The editor tests open the dialog on a prepared record, work its boxes, wheels and chips, and
 * read what the submit button handed to onSubmit from submitted. Times are kept as text and stay
 * as stored until a picker is submitted, so a wheel that has to open on a nearby value does not
 * change the record by itself.
 */
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "files/details/TimeRangePicker.h"
#include "files/details/VisitHoursEditor.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a range box shows when it has no range, and also while the free switch hides one.
const QString kChoose = u"انتخاب کنید"_s;

TEST(VisitHours, FromAMissingRecordEveryDayWithoutRanges)
{
    const VisitHours hours = VisitHours::fromVisit(nullptr);
    EXPECT_EQ(hours.id, 0);
    EXPECT_FALSE(hours.free);
    // 254 is 2 + 4 + 8 + 16 + 32 + 64 + 128, one bit for each of the seven days.
    EXPECT_EQ(hours.days, 254);
    EXPECT_FALSE(hours.morningFrom || hours.morningTo || hours.eveningFrom || hours.eveningTo);
    for (const VisitDay day : kVisitWeek)
        EXPECT_TRUE(hours.isChosen(day)) << visitDayTitle(day).toStdString();

    // A record with just an id and one time: what it leaves out falls back to the same defaults as
    // a missing record, and the time it has is kept.
    Visit stored;
    stored.id = 7;
    stored.morningFrom = u"09:00"_s;
    const VisitHours partial = VisitHours::fromVisit(&stored);
    EXPECT_EQ(partial.id, 7);
    EXPECT_FALSE(partial.free);
    EXPECT_EQ(partial.days, 254);
    EXPECT_EQ(partial.toVisit().morningFrom, u"09:00"_s);
    EXPECT_EQ(partial.toVisit().days, 254);
}

TEST(VisitHours, DaysAreTheBitsOfTheWeek)
{
    struct Case {
        qint64 days;
        const char *chosen; // one letter per day from Saturday, x chosen
    };
    // Saturday has bit 2 and the last day of the week 128, so 128 + 8 marks the third and the
    // seventh day. Bit 1 belongs to no day and chooses nothing.
    const Case cases[] = {{0, "......."}, {2, "x......"}, {254, "xxxxxxx"}, {128 + 8, "..x...x"}, {1, "......."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        VisitHours hours;
        hours.days = c.days;
        std::string shown;
        for (const VisitDay day : kVisitWeek)
            shown += hours.isChosen(day) ? 'x' : '.';
        EXPECT_EQ(shown, c.chosen);
    }
    EXPECT_EQ(visitDayTitle(VisitDay::tuesday), u"سه شنبه"_s);
    EXPECT_EQ(visitDayBit(VisitDay::unknown), 1000);
    // A fresh record has all days chosen. Taking Saturday's bit away gives 254 - 2 = 252, and a
    // second toggle brings it back.
    VisitHours hours;
    hours.toggle(VisitDay::saturday);
    EXPECT_EQ(hours.days, 252);
    hours.toggle(VisitDay::saturday);
    EXPECT_EQ(hours.days, 254);
}

TEST(VisitHours, HourLabels)
{
    EXPECT_EQ(hourLabel(6), u"06"_s);
    EXPECT_EQ(hourLabel(0), u"00"_s);
    EXPECT_EQ(hourLabel(10), u"10"_s);
    // 24 is a label of its own and does not wrap to 00, because the evening wheel ends there.
    EXPECT_EQ(hourLabel(24), u"24"_s);
}

TEST(VisitHours, WhereTheWheelsOpen)
{
    struct Case {
        const char *text;
        int first;
        int last;
        int hourIndex;
        int minuteIndex;
    };
    // The hour index is the hour minus the first one, held within the wheel: 09 gives 9 - 6 = 3,
    // while 23 would give 17 and stops at 9. The minute index counts 00, 15, 30 and 45, and
    // another minute gives 0. The two parts are judged separately, so "ab:15" keeps its quarter.
    const Case cases[] = {
        {"09:20", 6, 15, 3, 0},  // 20 is not a quarter
        {"10:45", 6, 15, 4, 3},
        {"06:15", 6, 15, 0, 1},
        {"05:30", 6, 15, 0, 2},  // before the first hour: at the first
        {"23:00", 6, 15, 9, 0},  // after the last: at the last
        {"24:30", 12, 24, 12, 2},
        {"ab:15", 12, 24, 0, 1}, // no number: hour 0, at the first
        {"1730", 12, 24, 5, 0},  // no colon: the box's default, 17:00
        {"", 12, 24, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The default 17:00 takes effect only for text without a colon, where it gives 17 - 12 =
        // 5.
        const RangeTime at = rangeTimeOf(QString::fromUtf8(c.text), c.first, c.last, u"17:00"_s);
        EXPECT_EQ(at.hourIndex, c.hourIndex);
        EXPECT_EQ(at.minuteIndex, c.minuteIndex);
    }
}

// Fixture that shows the editor in a dialog over the test window and gathers what it submits.
class VisitHoursEditorTest : public FilePartsTest {
protected:
    // Shows the editor; submitted records land in submitted.
    VisitHoursEditorView *open(VisitHours hours, bool readOnly = false)
    {
        auto editor = std::make_shared<VisitHoursEditor>();
        editor->hours = std::move(hours);
        editor->readOnly = readOnly;
        // Submitting closes the dialog, so the record is copied out here and can be checked
        // afterwards.
        editor->onSubmit = [this](const Visit &visit) { submitted.push_back(visit); };
        dialog = showVisitHoursSheet(editor, &window);
        settle(dialog);
        // findChild() looks at descendants and not at the object itself, so the case where the
        // body is the view needs the cast below.
        auto *view = dialog->body()->findChild<VisitHoursEditorView *>();
        if (!view)
            view = qobject_cast<VisitHoursEditorView *>(dialog->body());
        return view;
    }
    // Taps the box and returns the picker it opened, or none.
    TimeRangePickerBody *pick(TimeRangeBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ModalRoute *top = topRoute();
        // If the dialog is still the topmost route, the tap opened nothing, as with a read-only
        // editor or a free visit.
        if (top == dialog)
            return nullptr;
        settle(top);
        return top->findChild<TimeRangePickerBody *>();
    }
    static void turnTo(TimeWheel *wheel, const QString &item)
    {
        // step() moves relative to the current place, hence the difference of the two indexes. An
        // item that is not on the wheel has index -1 and is caught by the assertion.
        wheel->step(static_cast<int>(wheel->items().indexOf(item)) - wheel->index());
        ASSERT_EQ(wheel->chosen(), item);
    }

    // Guarded, because the dialog is destroyed when it closes and the tests wait for that.
    QPointer<AppDialog> dialog;
    std::vector<Visit> submitted;
};

TEST_F(VisitHoursEditorTest, ANewFileOpensOnEveryDayWithNothingChosen)
{
    VisitHoursEditorView *view = open(VisitHours::fromVisit(nullptr));
    ASSERT_TRUE(view);
    EXPECT_EQ(dialog->options().title, u"ساعت بازدید"_s);
    EXPECT_FALSE(view->freeSwitch()->value());
    EXPECT_EQ(view->morningBox()->text(), kChoose);
    EXPECT_EQ(view->eveningBox()->text(), kChoose);
    ASSERT_EQ(view->dayChips().size(), 7);
    for (const VisitDayChip *chip : view->dayChips())
        EXPECT_TRUE(chip->isChosen());
    EXPECT_EQ(view->dayChips().first()->day(), VisitDay::saturday);

    // The chips follow the week from Saturday, so index 1 is the day with bit 4, and the submitted
    // days are 254 - 4 = 250.
    QTest::mouseClick(view->dayChips().at(1), Qt::LeftButton);
    EXPECT_FALSE(view->dayChips().at(1)->isChosen());
    QTest::mouseClick(view->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(gone(dialog, clock));
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].days, 254 - 4);
    EXPECT_EQ(submitted[0].free, false);
}

TEST_F(VisitHoursEditorTest, FreeHidesTheRangesButKeepsThem)
{
    VisitHours hours;
    hours.morningFrom = u"09:00"_s;
    hours.morningTo = u"11:30"_s;
    hours.eveningFrom = u"17:00"_s;
    hours.eveningTo = u"20:00"_s;
    VisitHoursEditorView *view = open(hours);
    EXPECT_EQ(view->morningBox()->text(), u"از 09:00 تا 11:30"_s);
    QTest::mouseClick(view->freeSwitch(), Qt::LeftButton);
    EXPECT_TRUE(view->hours().free);
    // The box shows the placeholder, but the record still holds 09:00 to 11:30. The submitted
    // visit below proves that the switch hides the times and does not clear them.
    EXPECT_EQ(view->morningBox()->text(), kChoose);
    EXPECT_EQ(view->eveningBox()->text(), kChoose);
    EXPECT_FALSE(pick(view->morningBox()));
    EXPECT_FALSE(pick(view->eveningBox()));

    QTest::mouseClick(view->submitButton(), Qt::LeftButton);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].free, true);
    EXPECT_EQ(submitted[0].morningFrom, u"09:00"_s);
    EXPECT_EQ(submitted[0].morningTo, u"11:30"_s);
    EXPECT_EQ(submitted[0].eveningFrom, u"17:00"_s);
    EXPECT_EQ(submitted[0].eveningTo, u"20:00"_s);
}

TEST_F(VisitHoursEditorTest, TheWheelsOfEachRangeAndWhereTheyOpen)
{
    // The evening is left empty, so its picker has to open on the defaults of its box, 17 and 20.
    VisitHours hours;
    hours.morningFrom = u"09:20"_s;
    hours.morningTo = u"11:45"_s;
    VisitHoursEditorView *view = open(hours);

    TimeRangePickerBody *morning = pick(view->morningBox());
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->fromHour()->items(), TimeRangePicker::hourItems(6, 15));
    EXPECT_EQ(morning->fromHour()->items().first(), u"06"_s);
    EXPECT_EQ(morning->fromHour()->items().last(), u"15"_s);
    EXPECT_EQ(morning->fromHour()->chosen(), u"09"_s);
    // 20 is not on the minute wheel, so it opens on 00.
    EXPECT_EQ(morning->fromMinute()->chosen(), u"00"_s);
    EXPECT_EQ(morning->toHour()->chosen(), u"11"_s);
    EXPECT_EQ(morning->toMinute()->chosen(), u"45"_s);
    EXPECT_EQ(morning->fromMinute()->items(), QStringList({u"00"_s, u"15"_s, u"30"_s, u"45"_s}));
    QPointer<ModalRoute> picker = topRoute();
    // Leaves the picker without submitting. The box must still say 09:20 and not the 09:00 the
    // wheels stood on.
    picker->back();
    ASSERT_TRUE(gone(picker, clock));
    EXPECT_EQ(view->morningBox()->text(), u"از 09:20 تا 11:45"_s);

    TimeRangePickerBody *evening = pick(view->eveningBox());
    ASSERT_TRUE(evening);
    EXPECT_EQ(evening->fromHour()->items().first(), u"12"_s);
    EXPECT_EQ(evening->fromHour()->items().last(), u"24"_s);
    EXPECT_EQ(evening->fromHour()->chosen(), u"17"_s);
    EXPECT_EQ(evening->toHour()->chosen(), u"20"_s);
    // An end before the start is taken as it is.
    turnTo(evening->fromHour(), u"18"_s);
    turnTo(evening->fromMinute(), u"45"_s);
    turnTo(evening->toHour(), u"17"_s);
    turnTo(evening->toMinute(), u"00"_s);
    // A step beyond the end stops at the last item, 24. Six back from there is 18 again, the hour
    // set before, so the submitted start is 18:45.
    evening->fromHour()->step(100);
    EXPECT_EQ(evening->fromHour()->chosen(), u"24"_s);
    evening->fromHour()->step(-6);
    QTest::mouseClick(evening->submitButton(), Qt::LeftButton);
    EXPECT_EQ(view->eveningBox()->text(), u"از 18:45 تا 17:00"_s);
    QTest::mouseClick(view->submitButton(), Qt::LeftButton);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].eveningFrom, u"18:45"_s);
    EXPECT_EQ(submitted[0].eveningTo, u"17:00"_s);
    // Submitting the evening range leaves the stored morning as it was, with its odd minute.
    EXPECT_EQ(submitted[0].morningFrom, u"09:20"_s);
}

TEST_F(VisitHoursEditorTest, AStoredHourOutsideTheWheelOpensAtItsEnd)
{
    VisitHours hours;
    // 05:00 lies before the first hour of the morning wheel and opens on 06. The end has no colon
    // and is not read as 11:30, so it opens on the default, 11:00.
    hours.morningFrom = u"05:00"_s;
    hours.morningTo = u"1130"_s;
    VisitHoursEditorView *view = open(hours);
    TimeRangePickerBody *morning = pick(view->morningBox());
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->fromHour()->chosen(), u"06"_s);
    EXPECT_EQ(morning->toHour()->chosen(), u"11"_s);
    EXPECT_EQ(morning->toMinute()->chosen(), u"00"_s);
}

TEST_F(VisitHoursEditorTest, ReadOnlyChangesNothing)
{
    VisitHours hours;
    // Only Saturday is chosen, so a click that got through would show on the chips in both
    // directions: the first would go off and others on.
    hours.days = 2;
    hours.morningFrom = u"09:00"_s;
    hours.morningTo = u"10:00"_s;
    VisitHoursEditorView *view = open(hours, true);
    EXPECT_FALSE(view->submitButton());
    EXPECT_TRUE(view->findChildren<AppButton *>().isEmpty());
    QTest::mouseClick(view->freeSwitch(), Qt::LeftButton);
    for (VisitDayChip *chip : view->dayChips())
        QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_FALSE(pick(view->morningBox()));
    // Compares the whole record, so a change that shows in no widget would be noticed too.
    EXPECT_EQ(view->hours(), hours);
    EXPECT_FALSE(view->freeSwitch()->value());
    EXPECT_TRUE(view->dayChips().at(0)->isChosen());
    EXPECT_FALSE(view->dayChips().at(1)->isChosen());
    EXPECT_EQ(view->morningBox()->text(), u"از 09:00 تا 10:00"_s);
}

TEST_F(VisitHoursEditorTest, Pictures)
{
    inBothAppearances([&] {
        VisitHours hours;
        // Marks the first, third, fifth and sixth day, so that the picture shows chosen and
        // unchosen chips side by side.
        hours.days = 2 + 8 + 32 + 64;
        hours.morningFrom = u"09:00"_s;
        hours.morningTo = u"12:30"_s;
        VisitHoursEditorView *view = open(hours);
        save(&window, u"visit_hours_editor"_s);
        TimeRangePickerBody *picker = pick(view->eveningBox());
        ASSERT_TRUE(picker);
        save(&window, u"time_range_picker"_s);
        // The dialog and the picker are still open here. They are removed by hand so that the
        // second appearance starts from an empty window.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
    });
}

} // namespace
