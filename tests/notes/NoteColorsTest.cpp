/*
 * Checks how a stored colour text becomes the colours of a card, and the helpers around it. A
 * stored text is first migrated from the earlier palette and then resolved for the current theme,
 * with a partner colour for the text on it. The results depend on the app-wide appearance, so the
 * tests set it before they ask for a colour and the fixture puts it back to light.
 */
#include "KitTestEnvironment.h"

#include "common/theme/AppPalette.h"
#include "notes/NoteColors.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

class NoteColorsTest : public ::testing::Test {
protected:
    void TearDown() override { useAppearance(false); }
};

// Drops the alpha, so the tables below can list plain six-digit colours.
QString lower(const QColor &color) { return colorToHex(color, false); }

} // namespace

TEST_F(NoteColorsTest, AStoredTextGivesTheCardsColoursOfTheTheme)
{
    struct Case {
        const char *stored;  // null: no colour stored
        bool dark;
        const char *background;
        const char *foreground;
    };
    const Case cases[] = {
        {"#ffcdd2", false, "#f9afa8", "#76172d"},  // the earlier palette's pink
        {"#ffcdd2", true, "#76172d", "#f9afa8"},
        {"#bbdefb", false, "#afccdc", "#274255"},  // becomes code 1
        {"#afccdc", true, "#274255", "#afccdc"},   // a light tone in night mode
        {"#274255", false, "#afccdc", "#274255"},  // a night tone in the light theme
        {"#0c635d", true, "#0c635d", "#b4ded4"},
        {nullptr, false, "#afccdc", "#274255"},    // none: code 1
        {nullptr, true, "#274255", "#afccdc"},
        {"#AFCCDC", false, "#afccdc", "#ffffff"},  // capitals are no tone of the palette
        {"#AFCCDC", true, "#afccdc", "#ffffff"},
        {"#E57373", true, "#e57373", "#ffffff"},
        {"not a colour", false, "#afccdc", "#ffffff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + (c.dark ? " night" : " light"));
        useAppearance(c.dark);
        const std::optional<QString> stored = c.stored ? std::optional(QString::fromLatin1(c.stored)) : std::nullopt;
        // Migration comes first: #ffcdd2 becomes #f9afa8, a palette tone, and only then can the
        // night theme turn it into #76172d. A colour outside the palette keeps its value in both
        // themes and gets white text.
        EXPECT_EQ(lower(noteColorForTheme(migrateNoteColor(stored))), QString::fromLatin1(c.background));
        EXPECT_EQ(lower(noteColorForOtherTheme(migrateNoteColor(stored))), QString::fromLatin1(c.foreground));
    }
}

TEST_F(NoteColorsTest, TheEarlierPaletteMovesToTheLightTones)
{
    struct Case {
        const char *from;
        const char *to;
    };
    // Two earlier shades fold into one light tone, so the step cannot be undone. Matching is by
    // exact lower-case text; other texts pass through unchanged.
    const Case cases[] = {
        {"#b2ebf2", "#b4ded4"}, {"#80deea", "#b4ded4"}, {"#bbdefb", "#afccdc"}, {"#90caf9", "#afccdc"},
        {"#e1bee7", "#d3bfdb"}, {"#ce93d8", "#d3bfdb"}, {"#c8e6c9", "#e2f6d3"}, {"#a5d6a7", "#e2f6d3"},
        {"#ffcdd2", "#f9afa8"}, {"#ef9a9a", "#f9afa8"}, {"#fff9c4", "#fff8b9"}, {"#fff59d", "#fff8b9"},
        {"#FFCDD2", "#FFCDD2"}, {"#123456", "#123456"}, {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(migrateNoteColor(QString::fromLatin1(c.from)), QString::fromLatin1(c.to));
    }
}

TEST_F(NoteColorsTest, ColourTextsAreLowerCaseWithOrWithoutAlpha)
{
    struct Case {
        QColor color;
        bool alpha;
        const char *text;
    };
    // Alpha is written first and each channel takes two digits: QColor(1, 2, 3, 4) has alpha 4 and
    // gives #04010203.
    const Case cases[] = {
        {QColor(0xAF, 0xCC, 0xDC), true, "#ffafccdc"},
        {QColor(0xAF, 0xCC, 0xDC), false, "#afccdc"},
        {QColor(1, 2, 3, 4), true, "#04010203"},
        {QColor(0, 0, 0), false, "#000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = colorToHex(c.color, c.alpha);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(text.size(), c.alpha ? 9 : 7);
    }
}

TEST_F(NoteColorsTest, ChipTextTakesThePairsOtherToneElseWhite)
{
    // Read once for both themes, as each pair holds its light and its night tone.
    const auto palette = notePalette();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        for (int code = 0; code < kNoteColorCount; ++code) {
            SCOPED_TRACE(code);
            const NoteColorPair &pair = palette[std::size_t(code)];
            // The theme alone picks the tone: at night both tones of a pair give the light one, by
            // day both give the night one.
            const QColor expected = dark ? pair.light : pair.night;
            EXPECT_EQ(chipContrastColor(pair.light), expected);
            EXPECT_EQ(chipContrastColor(pair.night), expected);
            EXPECT_EQ(paletteColorForCode(code), dark ? pair.night : pair.light) << "the dots' colours";
        }
        EXPECT_EQ(chipContrastColor(QColor(0x12, 0x34, 0x56)), QColor(Qt::white));
    }
}

TEST_F(NoteColorsTest, ScalingMultipliesEachChannelRoundsAndCaps)
{
    // Halves round up: 255 * 0.9 is 229.5 and gives 230, while 201 * 0.9 is 180.9 and gives 181.
    EXPECT_EQ(scaleColor(QColor(100, 201, 255), 0.9), QColor(90, 181, 230));
    EXPECT_EQ(scaleColor(QColor(100, 201, 255), 0.7), QColor(70, 141, 179));
    // 200 * 1.5 is 300 and is held at 255; the alpha of 20 is not scaled but replaced by full
    // opacity.
    EXPECT_EQ(scaleColor(QColor(200, 10, 250, 20), 1.5), QColor(255, 15, 255)) << "capped, and opaque";
}
