/*
 * Drives the shared form controls with synthetic clicks and key presses and checks the values,
 * colours, sizes and signals that come back. A typical test connects a signal to a lambda that
 * fills a local variable, then compares that record with the control's own state, so a change
 * reported twice or not at all shows up. Animations move only as far as the fixture's clock is
 * advanced, while focus and window exposure depend on the real event loop and have to be waited
 * for. The URL test reaches outside its own widgets: it installs a launcher in UrlOpener, which
 * the fixture clears again.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/controls/CheckControls.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/OwnerAutocompleteField.h"
#include "common/controls/QuickActionPanel.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TextFields.h"
#include "common/controls/ToggleChip.h"
#include "common/controls/WardrobeDesignCarousel.h"
#include "common/desktop/OpenUrl.h"
#include "common/text/AppText.h"
#include "platform/UrlOpener.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

namespace dv {
namespace {

class FormControlsTest : public ::testing::Test {
protected:
    // The launcher set by the URL test captures a local list by reference. Left installed, it
    // would write to a dead list in a later test.
    void TearDown() override { UrlOpener::setLauncher({}); }

    // Being a member, the clock is made before the test body and destroyed after it, so it
    // outlives the controls a test puts on its stack.
    test::TestClock clock;
};

// Focus moves in an event turn of the window system, however long that takes.
constexpr int kFocusPatience = 10000;

// With no keyboard given, the line count decides: one line gives text, three give multiline. An
// explicit keyboard wins over that, so number stays number with maxLines still at 3.
TEST_F(FormControlsTest, TextFieldKeyboardFollowsItsLines)
{
    AppTextField::Options one;
    EXPECT_EQ(AppTextField(one).keyboardType(), KeyboardType::text);
    AppTextField::Options three;
    three.maxLines = 3;
    AppTextField multi(three);
    EXPECT_EQ(multi.keyboardType(), KeyboardType::multiline);
    EXPECT_TRUE(multi.isMultiLine());
    three.keyboard = KeyboardType::number;
    EXPECT_EQ(AppTextField(three).keyboardType(), KeyboardType::number);
}

// The border has three colours in rising priority: the tint at rest, blue with focus, red with an
// error. Red hides the blue while the field is focused and stays when focus leaves.
TEST_F(FormControlsTest, TextFieldBorderForFocusAndError)
{
    QWidget window;
    // Gives focus somewhere else to go; without a second focusable widget the colour at rest could
    // not be checked.
    auto *other = new QLineEdit(&window);
    AppTextField::Options options;
    auto *field = new AppTextField(options, &window);
    field->move(0, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->borderColor(), AppPalette::tint());
    field->editor()->setFocus();
    // The colour follows real focus, so it is read only after the editor has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->editor()->hasFocus(); }, kFocusPatience));
    EXPECT_EQ(field->borderColor(), QColor(0x21, 0x96, 0xF3));
    field->setError(true);
    EXPECT_EQ(field->borderColor(), QColor(0xF4, 0x43, 0x36));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->borderColor(), QColor(0xF4, 0x43, 0x36));
}

// The field's margins belong to it: a click there types into its editor, and the editor
// is still reached by Tab.
TEST_F(FormControlsTest, AClickOnATextFieldsMarginTypesIntoIt)
{
    // The single-line and the multi-line form are both checked, since each has to pass the click
    // on to its own editor.
    for (const int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        QWidget window;
        window.resize(400, 300);
        auto *other = new QLineEdit(&window);
        AppTextField::Options options;
        options.maxLines = lines;
        auto *field = new AppTextField(options, &window);
        // The preferred height keeps the margins at their natural size for either line count.
        field->setGeometry(0, 60, 300, field->sizeHint().height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, kFocusPatience));
        // childAt() gives null where no child lies. Were the editor under this point, it would
        // take the click by itself and the test would prove nothing about the margin.
        ASSERT_EQ(field->childAt(QPoint(4, 3)), nullptr) << "the point is on the margin";
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, 3));
        EXPECT_TRUE(field->editor()->hasFocus());
        // Qt's default Tab order follows creation, so Tab from the other editor, made first, must
        // lead into the field's editor and not stop on the field around it.
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Tab);
        EXPECT_TRUE(field->editor()->hasFocus());
    }
}

// Grouping is redone during typing, and both text() and the changed signal carry the separators,
// so a listener that wants a number has to strip them.
TEST_F(FormControlsTest, ThousandsFieldGroupsWhileTyping)
{
    QStringList changes;
    AppTextField::Options options;
    options.thousands = true;
    AppTextField field(options);
    QObject::connect(&field, &AppTextField::changed, [&](const QString &text) { changes.append(text); });
    field.show();
    field.editor()->setFocus();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1234567"));
    EXPECT_EQ(field.text(), u"1,234,567");
    // Seven digits and two commas make nine characters: regrouping must leave the cursor at the
    // end, or the next key would land inside the number.
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 9);
    EXPECT_EQ(changes.last(), u"1,234,567");
    // Deleting the 7 leaves the digits 123456, whose commas belong elsewhere: 1,234,56 becomes
    // 123,456.
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(field.text(), u"123,456");
    field.setText({});
    // A second leading zero adds nothing, so 00 collapses to 0 rather than to an empty text.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("00"));
    EXPECT_EQ(field.text(), u"0");
}

TEST_F(FormControlsTest, LabeledFieldReportsFocusAndEdits)
{
    int focused = 0;
    QString last;
    LabeledTextField::Options options;
    options.label = QStringLiteral("متراژ");
    options.tinted = false;
    QWidget window;
    auto *field = new LabeledTextField(options, &window);
    QObject::connect(field, &LabeledTextField::focused, [&] { ++focused; });
    QObject::connect(field, &LabeledTextField::changed, [&](const QString &text) { last = text; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->editor()->setFocus();
    // The wait asks for exactly one report. If gaining focus were reported twice before the count
    // was looked at, the wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused == 1; }, kFocusPatience));
    QTest::keyClicks(field->editor(), QStringLiteral("240"));
    // The last report carries the whole text, not just the key that was pressed last.
    EXPECT_EQ(last, u"240");
    EXPECT_EQ(field->fillColor(), AppPalette::tintMuted());
    // Once disabled, the border has the same muted tint as the fill, so the outline no longer
    // stands out.
    field->setEnabled(false);
    EXPECT_EQ(field->borderColor(), AppPalette::tintMuted());
}

TEST_F(FormControlsTest, CheckBoxReportsEveryChange)
{
    QList<bool> reported;
    AppCheckBox box(false);
    QObject::connect(&box, &AppCheckBox::changed, [&](bool value) { reported.append(value); });
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.value());
    // An absent value ends up as false here and, like a click, is reported.
    box.change(std::nullopt);
    EXPECT_FALSE(box.value());
    box.setValue(true); // a new input from the owner is not reported
    EXPECT_TRUE(box.value());
    // The box changed three times but reported twice: true from the click, false from change(),
    // nothing from setValue(). An owner can therefore call setValue() from its own handler without
    // starting a loop.
    EXPECT_EQ(reported, (QList<bool>{true, false}));
}

TEST_F(FormControlsTest, DisabledSwitchIgnoresTaps)
{
    QList<bool> reported;
    // The constructor argument says whether the switch is enabled, not whether it is on: the one
    // built with true below still starts with the value false.
    AppSwitch off(false);
    QObject::connect(&off, &AppSwitch::changed, [&](bool value) { reported.append(value); });
    off.show();
    QTest::mouseClick(&off, Qt::LeftButton);
    EXPECT_FALSE(off.value());
    EXPECT_TRUE(reported.isEmpty());
    AppSwitch on(true);
    QObject::connect(&on, &AppSwitch::changed, [&](bool value) { reported.append(value); });
    on.show();
    EXPECT_FALSE(on.value());
    QTest::mouseClick(&on, Qt::LeftButton);
    EXPECT_TRUE(on.value());
    // Setting the shown value moves the switch without a report, so the list still holds just the
    // tap.
    on.setShownValue(false);
    EXPECT_FALSE(on.value());
    EXPECT_EQ(reported, QList<bool>{true});
    // The switch keeps left to right, unlike the segmented bar below, whose segments run from the
    // right.
    EXPECT_EQ(on.layoutDirection(), Qt::LeftToRight);
}

TEST_F(FormControlsTest, SegmentedBarSegmentsAndIndicator)
{
    QList<int> chosen;
    SegmentedTabBar::Options options;
    options.labels = {QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه")};
    options.width = 300;
    SegmentedTabBar bar(options);
    QObject::connect(&bar, &SegmentedTabBar::changed, [&](int index) { chosen.append(index); });
    bar.show();
    // 300 shared by three labels gives 100 each.
    EXPECT_EQ(bar.segmentWidth(), 100);
    EXPECT_EQ(bar.height(), 50);
    // The first segment is on the right.
    EXPECT_EQ(bar.segmentRect(0), QRectF(200, 0, 100, 50));
    // Counted from the right, segment 0 covers x 200 to 300, segment 1 100 to 200 and segment 2 0
    // to 100, so x = 50 chooses index 2.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_EQ(bar.selectedIndex(), 2);
    // The index changes at once but the indicator slides after it. Its offset is counted from the
    // first segment, so index 2 ends at 2 × 100 = 200 although that segment's own x is 0.
    EXPECT_LT(bar.indicatorOffset(), 200);
    clock.advance(200);
    EXPECT_EQ(bar.indicatorOffset(), 200);

    options.counts = QList<int>{1, 2, 3};
    options.margin = QMargins(5, 5, 5, 5);
    options.padding = QMargins(10, 0, 10, 0);
    SegmentedTabBar counted(options);
    // Counts raise the bar from 50 to 55, and the top and bottom margins of 5 come on top: 65.
    EXPECT_EQ(counted.height(), 55 + 10);
    // Margins and padding are taken from the width before it is shared: 300 − 10 − 20 = 270, so 90
    // for each segment.
    EXPECT_EQ(counted.segmentWidth(), (300 - 10 - 20) / 3.0);
}

TEST_F(FormControlsTest, SegmentedBarTakesTheIndexAgainFromNewInputs)
{
    QList<int> chosen;
    SegmentedTabBar::Options options;
    options.labels = {QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه")};
    options.width = 300;
    SegmentedTabBar bar(options);
    QObject::connect(&bar, &SegmentedTabBar::changed, [&](int index) { chosen.append(index); });
    bar.show();
    // x = 150 is in the middle segment, index 1, and this is the one choice that may be reported.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(150, 25));
    EXPECT_EQ(bar.selectedIndex(), 1);

    // The owner rebuilds the bar with its own index: the bar obeys without reporting.
    options.selectedIndex = 2;
    bar.setOptions(options);
    EXPECT_EQ(bar.selectedIndex(), 2);
    clock.advance(200);
    EXPECT_EQ(bar.indicatorOffset(), 200);
    // An index of 0 is obeyed like any other, not taken as "no choice given".
    options.selectedIndex = 0;
    bar.setOptions(options);
    EXPECT_EQ(bar.selectedIndex(), 0);
    EXPECT_EQ(chosen, QList<int>{1});
}

TEST_F(FormControlsTest, ListRowDividerOnlyWithoutIcon)
{
    int taps = 0;
    ListDialogRow plain({QStringLiteral("تهران"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    QObject::connect(&plain, &TapArea::tapped, [&] { ++taps; });
    // Only the title and, here, an icon with its index are filled in; the icon alone decides
    // whether the divider is drawn.
    ListDialogRow withIcon({QStringLiteral("جدیدترین"), 0, AppIcon::mdi(QStringLiteral("sortClockDescending")),
                            std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(plain.drawsDivider());
    EXPECT_FALSE(withIcon.drawsDivider());
    EXPECT_EQ(plain.height(), 55);
    EXPECT_EQ(plain.titleText()->color(), AppPalette::textSecondary());
    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(FormControlsTest, OwnerSuggestionsHangUnderTheBox)
{
    QWidget window;
    window.resize(600, 700);
    OwnerAutocompleteField::Options options;
    options.caption = QStringLiteral("نام مالک");
    // Six titles share a beginning and one differs, so the typed text can match one owner, several
    // or none.
    for (int i = 0; i < 6; ++i)
        options.options.append({QStringLiteral("رضا %1").arg(i), QStringLiteral("0912")});
    options.options.append({QStringLiteral("مریم"), QStringLiteral("0935")});
    std::optional<QString> selected;
    auto *other = new QLineEdit(&window);
    other->setGeometry(20, 600, 100, 30);
    auto *field = new OwnerAutocompleteField(options, &window);
    QObject::connect(field, &OwnerAutocompleteField::selected,
                     [&](const OwnerOption &option) { selected = option.title; });
    field->setGeometry(20, 20, 400, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QApplication::processEvents();
    // Without focus no list exists at all, which suggestions() reports as null.
    EXPECT_EQ(field->suggestions(), nullptr);
    field->lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->lineEdit()->hasFocus(); }, kFocusPatience));
    // Text set by code refreshes the list just as typing would. One match gives one row of 85.
    field->lineEdit()->setText(QStringLiteral("رضا 1"));
    ASSERT_NE(field->suggestions(), nullptr);
    EXPECT_EQ(field->suggestions()->height(), 85);
    field->lineEdit()->setText(QStringLiteral("رضا"));
    // Six rows would need 6 × 85 = 510, so the list stops at 350.
    EXPECT_EQ(field->suggestions()->height(), 350);
    EXPECT_EQ(field->suggestions()->width(), field->inputBox()->width());
    // New options are matched against the text already in the box while the list is open: three
    // rows, 3 × 85 = 255.
    field->setOptions({options.options[0], options.options[1], options.options[2]});
    EXPECT_EQ(field->suggestions()->height(), 255);
    field->lineEdit()->setText(QStringLiteral("ناشناس"));
    // No match removes the list instead of leaving an empty one.
    EXPECT_EQ(field->suggestions(), nullptr);
    field->lineEdit()->setText(QStringLiteral("رضا 2"));
    // value(0) gives null for an empty result, which the next check turns into a clean failure.
    auto *row = field->suggestions()->findChildren<QAbstractButton *>().value(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(selected, QStringLiteral("رضا 2"));
}

// The handler sets the text while the row's click is still being delivered, and a new text
// refreshes the list that row belongs to. The row and the field must both survive until the click
// has returned.
TEST_F(FormControlsTest, ChoosingAnOwnerThatSetsTheTextKeepsTheField)
{
    QWidget window;
    window.resize(600, 700);
    OwnerAutocompleteField::Options options;
    options.caption = QStringLiteral("نام مالک");
    for (int i = 0; i < 3; ++i)
        options.options.append({QStringLiteral("رضا %1").arg(i), QStringLiteral("0912")});
    std::optional<QString> selected;
    auto *field = new OwnerAutocompleteField(options, &window);
    QObject::connect(field, &OwnerAutocompleteField::selected, [&](const OwnerOption &option) {
        selected = option.title;
        field->lineEdit()->setText(option.title);
    });
    field->setGeometry(20, 20, 400, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->lineEdit()->hasFocus(); }, kFocusPatience));
    field->lineEdit()->setText(QStringLiteral("رضا"));
    ASSERT_NE(field->suggestions(), nullptr);
    // Rows follow the order of the options, so the second row is the title ending in 1.
    auto *row = field->suggestions()->findChildren<QAbstractButton *>().value(1);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(selected, QStringLiteral("رضا 1"));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("رضا 1"));
    // The list need not vanish within the click, so it is looked for after settling. The chosen
    // title would itself match an option; a null list therefore shows that choosing closes it.
    test::TestClock::settle();
    EXPECT_EQ(field->suggestions(), nullptr);
}

TEST_F(FormControlsTest, QuickActionsRunAndSubmitTheCommand)
{
    QList<int> opened;
    QString command;
    QuickActionPanel panel({{QStringLiteral("ملک"), AppIcon::mdi(QStringLiteral("notePlus"))},
                            {QStringLiteral("نقشه"), AppIcon::mdi(QStringLiteral("map"))}});
    QObject::connect(&panel, &QuickActionPanel::actionTriggered, [&](int index) { opened.append(index); });
    QObject::connect(&panel, &QuickActionPanel::submitted, [&](const QString &text) { command = text; });
    panel.show();
    EXPECT_EQ(panel.searchField()->placeholderText(), u"دنبال چه فایلی هستی؟");
    QTest::keyClicks(panel.searchField(), QStringLiteral("1024"));
    QTest::keyClick(panel.searchField(), Qt::Key_Return);
    EXPECT_EQ(command, u"1024");
    // The cells are not exposed by the panel, so they are found by accessible name. The reported
    // index is the position in the constructor's list: the map is second, hence 1.
    for (auto *cell : panel.findChildren<QAbstractButton *>()) {
        if (cell->accessibleName() == u"نقشه")
            QTest::mouseClick(cell, Qt::LeftButton);
    }
    EXPECT_EQ(opened, QList<int>{1});
}

TEST_F(FormControlsTest, ToggleChipFlipsOnEveryTap)
{
    // The entry is shared with the chip, which writes the flag into it; the test reads the result
    // through its own pointer.
    auto entry = std::make_shared<ToggleEntry>(ToggleEntry{QStringLiteral("پارکینگ"), false});
    ToggleChip chip(entry);
    chip.resize(180, chip.height());
    chip.show();
    EXPECT_EQ(chip.cardColor(), AppPalette::choiceBackground());
    EXPECT_EQ(chip.chipIcon(), AppIcon::mdi(QStringLiteral("check")));
    EXPECT_EQ(chip.iconColor(), QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(chip.titleColor(), AppPalette::textSecondary());
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(entry->flag);
    // The flag switches background, icon, icon colour and title colour together; a chip that
    // updated only some of them would show a mixed state.
    EXPECT_EQ(chip.cardColor(), AppPalette::errorBackground());
    EXPECT_EQ(chip.chipIcon(), AppIcon::mdi(QStringLiteral("close")));
    EXPECT_EQ(chip.iconColor(), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(chip.titleColor(), QColor(0, 0, 0));
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_FALSE(entry->flag);
    // The rise has to be seen first: an idle chip has a pulse of 0, so waiting for 0 alone would
    // succeed at once.
    EXPECT_TRUE(clock.advanceUntil([&] { return chip.pulse() > 0; }, 1000));
    EXPECT_TRUE(clock.advanceUntil([&] { return chip.pulse() == 0; }, 2000));
}

TEST_F(FormControlsTest, CarouselFractionDotsAndPages)
{
    QWidget window;
    window.resize(1600, 600);
    QList<int> changed;
    // The builder makes a bare widget under the given parent, which then owns it; the content of a
    // page plays no part here.
    auto *carousel = new WardrobeDesignCarousel(5, [](int, int, QWidget *parent) { return new QWidget(parent); }, &window);
    QObject::connect(carousel, &WardrobeDesignCarousel::pageChanged, [&](int index) { changed.append(index); });
    carousel->setGeometry(0, 0, 1600, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_DOUBLE_EQ(carousel->viewportFraction(), 0.25);
    EXPECT_EQ(carousel->shownPage(), 5);
    // A quarter of 1600 is 400 per page. The shown page is centred at (1600 − 400) / 2 = 600, and
    // the next begins at 1000.
    EXPECT_EQ(carousel->page(5)->width(), 400);
    EXPECT_EQ(carousel->page(5)->x(), 600);
    EXPECT_EQ(carousel->page(6)->x(), 1000);
    int large = 0;
    for (int i = 0; i < WardrobeDesignCarousel::kDesigns; ++i)
        large += carousel->dotDiameter(i) == 12 ? 1 : 0;
    // Exactly one dot may be large, 12 against 8 for its neighbour.
    EXPECT_EQ(large, 1);
    EXPECT_EQ(carousel->dotDiameter(5), 12);
    EXPECT_EQ(carousel->dotDiameter(4), 8);

    carousel->goToPage(7);
    clock.advance(300);
    EXPECT_EQ(carousel->position(), 7);
    EXPECT_EQ(changed.last(), 7);
    // The owner's part after a page change is to hand the number back; the dot is measured once
    // the clock has given it time to grow.
    carousel->setColorNumber(7);
    clock.advance(150);
    EXPECT_EQ(carousel->dotDiameter(7), 12);

    const int controllers = carousel->controllerCount();
    // Half the width doubles the fraction to 0.5, so a page stays 400 wide. The new fraction costs
    // one new controller, which has to take over page 7 instead of starting again at 5.
    window.resize(800, 600);
    carousel->setGeometry(0, 0, 800, 600);
    QApplication::processEvents();
    EXPECT_EQ(carousel->controllerCount(), controllers + 1);
    EXPECT_DOUBLE_EQ(carousel->viewportFraction(), 0.5);
    EXPECT_EQ(carousel->shownPage(), 7);
    EXPECT_EQ(carousel->page(7)->width(), 400);
    // A target past the end stops at the last page, 13.
    carousel->goToPage(20);
    clock.advance(300);
    EXPECT_EQ(carousel->position(), 13);
}

TEST_F(FormControlsTest, OpenUrlHandsTheAddressOver)
{
    QList<QUrl> opened;
    // The recording launcher stands in for the system's, so nothing is really opened; returning
    // true says the address was taken.
    UrlOpener::setLauncher([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    openUrl(QStringLiteral("https://example.org/a?b=1"));
    openUrl(QStringLiteral("tel:09121234567"));
    openUrl(QStringLiteral("javascript:alert(1)"));
    // Three addresses go in and two come out: the javascript one never reaches the launcher. The
    // check is an ASSERT because the lines below index the list.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(opened[1].scheme(), u"tel");
}

} // namespace
} // namespace dv
