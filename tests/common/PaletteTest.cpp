/*
 * Checks that colours follow the light or dark appearance, both in the palette's slots and in what
 * is derived from them: Qt's dialogs, theme colours, code colours, callbacks and controls that
 * store a colour. Each test switches with test::useAppearance and then reads the result back. The
 * appearance is shared by all tests in the process, so the fixture returns it to light after each
 * one. Tests that build objects before their first switch rely on that start.
 */
#include "KitTestEnvironment.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextFields.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "common/theme/ThemeColor.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace dv {
namespace {

class PaletteTest : public ::testing::Test {
protected:
    void TearDown() override { test::useAppearance(false); }
};

using test::hex;

TEST_F(PaletteTest, SlotsTakeTheValueOfTheAppearance)
{
    struct Case {
        PaletteSlot slot;
        const char *light;
        const char *dark;
    };
    // choiceSelected and choiceSelectedText have one value for both appearances, so the table also
    // covers slots that must not change.
    const Case cases[] = {
        {PaletteSlot::header, "#0D47A1", "#1A222D"},      {PaletteSlot::text, "#000000", "#FEFEFE"},
        {PaletteSlot::choiceSelected, "#0D47A1", "#0D47A1"}, {PaletteSlot::choiceSelectedText, "#FFFFFF", "#FFFFFF"},
        {PaletteSlot::sheetBackground, "#E3F2FD", "#111924"}, {PaletteSlot::errorBackground, "#FFEBEE", "#E57373"},
        {PaletteSlot::fadeLine, "#2196F3", "#E0E0E0"},    {PaletteSlot::wardrobeColor11, "#3C64A7", "#233451"},
        {PaletteSlot::codeColor10, "#EFEFF1", "#232428"},
    };
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        for (const auto &c : cases) {
            SCOPED_TRACE(AppPalette::slotName(c.slot));
            EXPECT_EQ(hex(AppPalette::color(c.slot)), QString::fromLatin1(dark ? c.dark : c.light));
        }
    }
}

TEST_F(PaletteTest, QtsOwnDialogsFollowTheAppearanceAndTheAppsWidgetsKeepTheirs)
{
    // The file dialog is Qt's own (as is the print dialog, another QDialog); its fields and
    // lists take the dialog's colours, an ordinary widget of the app keeps the toolkit's.
    QFileDialog dialog(nullptr, QStringLiteral("files"));
    // With a native dialog there may be no QLineEdit child to look up, so Qt's own widgets are
    // asked for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QWidget plain;
    // Read once before any switch: the reference for the dialog in light, and for the plain widget
    // in both appearances.
    const QPalette toolkit = QGuiApplication::palette();
    // Dark comes first and last, so the dialog has to take the dark colours, give them up again
    // and take them a second time.
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::useAppearance(dark);
        // Lets palette changes that wait in the event queue arrive before the colours are read.
        QCoreApplication::processEvents();
        auto *field = dialog.findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        if (dark) {
            EXPECT_EQ(hex(dialog.palette().color(QPalette::Window)), QStringLiteral("#1D2733"));
            EXPECT_EQ(hex(dialog.palette().color(QPalette::WindowText)), QStringLiteral("#FEFEFE"));
            EXPECT_EQ(hex(field->palette().color(QPalette::Base)), QStringLiteral("#111924"));
            EXPECT_EQ(hex(field->palette().color(QPalette::Text)), QStringLiteral("#FEFEFE"));
        } else {
            EXPECT_EQ(dialog.palette().color(QPalette::Window), toolkit.color(QPalette::Window));
            EXPECT_EQ(field->palette().color(QPalette::Base), toolkit.color(QPalette::Base));
            EXPECT_EQ(field->palette().color(QPalette::Text), toolkit.color(QPalette::Text));
        }
        // Outside the branches because it holds in both: a plain widget keeps the toolkit's window
        // colour even while the dialog is dark.
        EXPECT_EQ(plain.palette().color(QPalette::Window), toolkit.color(QPalette::Window));
    }
}

TEST_F(PaletteTest, EverySlotIsOpaqueAfterEachLoad)
{
    // The third pass returns to light and would catch a dark value left behind in a slot.
    for (const bool dark : {false, true, false}) {
        test::useAppearance(dark);
        // The cast below relies on the slots being numbered from 0 without gaps.
        for (int i = 0; i < kPaletteSlotCount; ++i) {
            const auto slot = static_cast<PaletteSlot>(i);
            SCOPED_TRACE(AppPalette::slotName(slot));
            // An invalid QColor also reports an alpha of 255, so the alpha check alone would let
            // an unfilled slot pass.
            ASSERT_TRUE(AppPalette::color(slot).isValid());
            EXPECT_EQ(AppPalette::color(slot).alpha(), 255);
            EXPECT_EQ(AppPalette::color(slot), dark ? AppPalette::darkValue(slot) : AppPalette::lightValue(slot));
        }
    }
    // Pins the number of slots: whoever adds or removes one has to change this number too.
    EXPECT_EQ(kPaletteSlotCount, 52);
}

TEST_F(PaletteTest, CodeColoursFallBackToCodeTwo)
{
    struct Case {
        int code;
        const char *light;
        const char *dark;
    };
    // Codes 0, 2, 7 and 10 give distinct colours. 11 and -1 have none of their own and get that of
    // code 2, #F9AFA8 in light and #76172D in dark.
    const Case cases[] = {{0, "#B4DED4", "#0C635D"}, {2, "#F9AFA8", "#76172D"},  {10, "#EFEFF1", "#232428"},
                          {11, "#F9AFA8", "#76172D"}, {-1, "#F9AFA8", "#76172D"}, {7, "#D3E4EC", "#256476"}};
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(hex(paletteColorForCode(c.code)), QString::fromLatin1(dark ? c.dark : c.light));
        }
    }
}

TEST_F(PaletteTest, ThemeColorFollowsTheSlotButNotAFixedTone)
{
    const ThemeColor slot(PaletteSlot::text);
    // Built from a colour already read in light, so it keeps #000000. It has to be made before the
    // switch below; made after it, it would hold #FEFEFE.
    const ThemeColor fixed(AppPalette::text());
    test::useAppearance(true);
    EXPECT_EQ(hex(slot.resolve()), u"#FEFEFE");
    EXPECT_EQ(hex(fixed.resolve()), u"#000000");
}

// Notes the text colour it finds each time the appearance changes.
class ThemeProbe : public QWidget {
public:
    using QWidget::QWidget;
    // One entry per theme change heard: the length tells how often, the values tell whether the
    // palette was already loaded.
    QList<QColor> seen;

protected:
    bool event(QEvent *event) override
    {
        // The palette is read inside the handler, so an event sent before the new colours were in
        // place would record the old ones.
        if (isThemeChange(event))
            seen.append(AppPalette::text());
        return QWidget::event(event);
    }
};

TEST_F(PaletteTest, EveryWidgetHearsEachLoadOnceWithTheNewColours)
{
    ThemeProbe shown;
    shown.show();
    // Neither this widget nor the page below is ever shown, so a change sent only to visible
    // widgets would leave their lists empty.
    ThemeProbe neverShown;
    QWidget hiddenPage;
    auto *onHiddenPage = new ThemeProbe(&hiddenPage);
    test::useAppearance(true);
    test::useAppearance(false);
    // Dark, then light: two loads, two entries. A second event for one load would make a list
    // longer and fail the comparison.
    const QList<QColor> expected{QColor(0xFE, 0xFE, 0xFE), QColor(0, 0, 0)};
    EXPECT_EQ(shown.seen, expected);
    EXPECT_EQ(neverShown.seen, expected);
    EXPECT_EQ(onHiddenPage->seen, expected);
}

TEST_F(PaletteTest, FollowThemeAppliesNowAndAfterEveryLoadWhileTheWidgetLives)
{
    int applied = 0;
    auto *area = new QWidget;
    // The callback runs once right here, hence 1, and once more per load, hence 2 after the switch
    // to dark.
    followTheme(area, [&] { ++applied; });
    EXPECT_EQ(applied, 1);
    test::useAppearance(true);
    EXPECT_EQ(applied, 2);
    // From here on the callback must stay silent: the load below leaves the count at 2, so the
    // link ends with the widget.
    delete area;
    test::useAppearance(false);
    EXPECT_EQ(applied, 2);
}

TEST_F(PaletteTest, ColoursKeptOutsidePaintingSwitchLive)
{
    // Made in the light appearance, then switched: what they keep follows.
    AppSearchField search({});
    AppTextField field({});
    QScrollArea area;
    styleKitScrollBars(&area);
    test::useAppearance(true);
    const QColor darkText = AppPalette::darkValue(PaletteSlot::text);
    EXPECT_EQ(search.palette().color(QPalette::Text), darkText);
    EXPECT_EQ(field.editor()->palette().color(QPalette::Text), darkText);
    // A style sheet holds its colours as text, so it has to be written anew on a switch. Finding
    // the dark hint colour's #rrggbb name in it shows that this happened.
    EXPECT_TRUE(area.verticalScrollBar()->styleSheet().contains(AppPalette::darkValue(PaletteSlot::hint).name()));
    test::useAppearance(false);
    EXPECT_EQ(search.palette().color(QPalette::Text), AppPalette::lightValue(PaletteSlot::text));
    EXPECT_EQ(field.editor()->palette().color(QPalette::Text), AppPalette::lightValue(PaletteSlot::text));
}

} // namespace
} // namespace dv
