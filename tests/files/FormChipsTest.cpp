/*
 * Exercises the toggle chips and the counter of the form with real mouse clicks, a signal spy and
 * a test clock that moves the animations. Two ways to hold a chip's selection are compared: a chip
 * without a selectedState callback keeps its own flag, one with it asks its owner. The counter is
 * driven through its buttons and directly, to check its lower limit and that the owner's value
 * replaces the tapped one. The last test only saves pictures.
 */
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/FormToggleChip.h"
#include "common/theme/ThemeChange.h"
#include "widgets/form/FormStepper.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace dv;
using namespace dv::test;

namespace {

FormToggle toggleOf(const char *group, qint64 key, const char *title)
{
    FormToggle toggle;
    toggle.parentKey = QString::fromUtf8(group);
    toggle.key = key;
    toggle.title = QString::fromUtf8(title);
    return toggle;
}

class FormChipsTest : public FilePartsTest {
protected:
    // The chip becomes a child of window, so tests never delete it. The width stays at 160
    // whatever the title, while the height is the chip's own hint.
    FormToggleChip *chip(FormToggleChip::Options options)
    {
        auto *made = new FormToggleChip(std::move(options), &window);
        made->setGeometry(20, 20, 160, made->sizeHint().height());
        made->show();
        return made;
    }
};

TEST_F(FormChipsTest, ApplicantTradesShowTheirShortNamesAndOtherChipsTheirTitles)
{
    struct Case {
        const char *group;
        const char *title;
        const char *label;
    };
    // The first two cases share one title and differ only in group: "trade" shortens it,
    // "property" keeps it whole. So the group decides, not the wording.
    for (const Case &c : {Case{"trade", "متقاضی خرید", "خرید"}, Case{"property", "متقاضی خرید", "متقاضی خرید"},
                          Case{"feature", "آسانسور", "آسانسور"}}) {
        SCOPED_TRACE(c.group);
        auto *made = chip({.toggle = toggleOf(c.group, 5, c.title)});
        EXPECT_EQ(made->label(), QString::fromUtf8(c.label));
    }
}

TEST_F(FormChipsTest, AnOwnChipFlipsBeforeItsOwnerHearsAndAChoosingChipShowsTheOwnersChoice)
{
    auto *own = chip({.toggle = toggleOf("feature", 701, "آسانسور")});
    bool seenByOwner = false;
    // Reads the flag while the signal is being delivered. A check after the click could not tell
    // whether the flip came before or after the owner was told.
    QObject::connect(own, &TapArea::tapped, own, [&] { seenByOwner = own->isSelected(); });
    QTest::mouseClick(own, Qt::LeftButton);
    EXPECT_TRUE(seenByOwner) << "the new look shows before the owner's event";
    EXPECT_EQ(own->pillColor(), QColor(0x0D, 0x47, 0xA1));
    EXPECT_TRUE(own->isAnimating());
    ASSERT_TRUE(clock.advanceUntil([own] { return !own->isAnimating(); }, 1000));
    EXPECT_EQ(own->pulse(), 0) << "swelled and back";
    own->setSelected(false);
    EXPECT_FALSE(own->isSelected()) << "the owner's rebuild wins";

    bool ownerChoice = false;
    // The callback is asked when the selection is read, so changing ownerChoice below is enough,
    // with no tap and no setSelected().
    auto *property = chip({.toggle = toggleOf("property", 50, "آپارتمان"), .selectedState = [&] { return ownerChoice; }});
    QTest::mouseClick(property, Qt::LeftButton);
    QTest::mouseClick(property, Qt::LeftButton);
    EXPECT_FALSE(property->isSelected()) << "never its own flag";
    ownerChoice = true;
    EXPECT_TRUE(property->isSelected());
}

TEST_F(FormChipsTest, ADisabledChipIgnoresTaps)
{
    // Starts selected, so a tap that got through would show up as a cleared flag as well as a
    // signal.
    auto *disabled = chip({.selected = true, .disabled = true, .toggle = toggleOf("feature", 701, "آسانسور")});
    QSignalSpy taps(disabled, &TapArea::tapped);
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 0);
    EXPECT_FALSE(disabled->isAnimating());
    EXPECT_TRUE(disabled->isSelected());
}

TEST_F(FormChipsTest, TheCounterStopsAtZeroAndFollowsItsOwner)
{
    FormInput room;
    room.key = QStringLiteral("room");
    room.parentKey = QStringLiteral("info");
    auto *stepper = new FormStepper(room, QStringLiteral("تعداد اتاق"), 1, &window);
    stepper->setGeometry(20, 100, 500, stepper->sizeHint().height());
    stepper->show();
    QSignalSpy changes(stepper, &FormStepper::changed);
    // From 1, the first click gives 0 and one signal; the second finds 0 and changes neither,
    // hence a count of 1.
    QTest::mouseClick(stepper->minusButton(), Qt::LeftButton);
    QTest::mouseClick(stepper->minusButton(), Qt::LeftButton);
    EXPECT_EQ(stepper->value(), 0);
    ASSERT_EQ(changes.count(), 1) << "minus at 0 reports nothing";
    for (int i = 0; i < 120; ++i)
        stepper->increment();
    EXPECT_EQ(stepper->value(), 120) << "no upper bound";
    stepper->setValue(3);
    EXPECT_EQ(stepper->value(), 3) << "the owner's value, right after taps";
    EXPECT_GT(stepper->plusButton()->geometry().left(), stepper->minusButton()->geometry().left())
        << "right to left, plus comes first at the right";
}

TEST_F(FormChipsTest, ChipsAndCounterOnScreen)
{
    inBothAppearances([&] {
        // Lives on the stack of the callback, so each run builds new widgets, and the panel takes
        // the chips and stepper with it when it ends.
        QWidget panel(&window);
        panel.setLayoutDirection(Qt::RightToLeft);
        fillBackground(&panel, PaletteSlot::background);
        auto *column = new QVBoxLayout(&panel);
        auto *row = new QHBoxLayout;
        row->addWidget(new FormToggleChip({.selected = true, .toggle = toggleOf("feature", 701, "آسانسور")}));
        row->addWidget(new FormToggleChip({.toggle = toggleOf("feature", 702, "پارکینگ مسقف اختصاصی برای دو خودرو")}));
        row->addWidget(new FormToggleChip({.disabled = true, .toggle = toggleOf("trade", 5, "متقاضی خرید")}));
        column->addLayout(row);
        FormInput room;
        column->addWidget(new FormStepper(room, QStringLiteral("تعداد اتاق"), 2));
        panel.setGeometry(0, 0, 600, 140);
        panel.show();
        // Delivers the pending layout and paint events before the picture is taken.
        QCoreApplication::processEvents();
        save(&panel, QStringLiteral("form_chips"));
    });
}

} // namespace
