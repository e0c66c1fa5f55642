/*
 * These tests pin the colour rules of the theme: codes mapped to swatches and tints, accent
 * presets, hex parsing, lightening and darkening, and the background of a file. Two lookups, a
 * condition read through a callback and a search in filter entries, are checked at the end. The
 * functions are called directly and compared with fixed values, mostly as tables. Several results
 * depend on the process-wide appearance, which tests switch between calls and the fixture sets
 * back to light.
 */
#include "KitTestEnvironment.h"

#include "common/theme/ColorCodes.h"

#include <gtest/gtest.h>

#include <optional>

namespace dv {
namespace {

using test::hex;

class ColorCodesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a dark appearance cannot leak into the next
    // one.
    void TearDown() override { test::useAppearance(false); }
};

TEST_F(ColorCodesTest, BinderCodesGiveShade600)
{
    // Valid codes run from 1 to 20. The values just outside, 0, 21 and -1, fall back to the blue
    // of code 6 instead of failing.
    const std::pair<int, const char *> cases[] = {{1, "#E53935"},  {2, "#D81B60"},  {6, "#1E88E5"}, {9, "#00897B"},
                                                  {13, "#FDD835"}, {18, "#757575"}, {19, "#546E7A"}, {20, "#000000"},
                                                  {0, "#1E88E5"},  {21, "#1E88E5"}, {-1, "#1E88E5"}};
    // The expected values are the same in both passes: binder colours must not follow the
    // appearance.
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        for (const auto &[code, expected] : cases) {
            SCOPED_TRACE(code);
            EXPECT_EQ(hex(swatchForColorCode(code)), QString::fromLatin1(expected));
        }
    }
}

TEST_F(ColorCodesTest, LabelTintsInBothAppearances)
{
    // The light and dark columns belong to accentColorForCode, which follows the appearance. The
    // shade200 column belongs to labelSwatchShade, which must give the same colour in both.
    struct Case {
        int label;
        const char *shade200;
        const char *light;
        const char *dark;
    };
    // The unknown labels 0 and 9 take the colours of label 3 in each column.
    const Case cases[] = {
        {1, "#EF9A9A", "#FFEBEE", "#733A3A"}, {2, "#B39DDB", "#EDE7F6", "#483F58"}, {3, "#90CAF9", "#E3F2FD", "#0D3C61"},
        {4, "#A5D6A7", "#E8F5E9", "#425643"}, {5, "#FFCC80", "#FFF3E0", "#665233"}, {6, "#FFAB91", "#FBE9E7", "#803822"},
        {0, "#90CAF9", "#E3F2FD", "#0D3C61"}, {9, "#90CAF9", "#E3F2FD", "#0D3C61"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::useAppearance(false);
        EXPECT_EQ(hex(labelSwatchShade(c.label)), QString::fromLatin1(c.shade200));
        EXPECT_EQ(hex(accentColorForCode(c.label)), QString::fromLatin1(c.light));
        test::useAppearance(true);
        EXPECT_EQ(hex(accentColorForCode(c.label)), QString::fromLatin1(c.dark));
        EXPECT_EQ(hex(labelSwatchShade(c.label)), QString::fromLatin1(c.shade200));
    }
}

TEST_F(ColorCodesTest, PresetsAreFreshCopiesInOrder)
{
    auto presets = accentPalettes();
    ASSERT_EQ(presets.size(), 9);
    const char *shade500[] = {"#2196F3", "#F44336", "#4CAF50", "#9C27B0", "#FF9800",
                              "#673AB7", "#FF5722", "#009688", "#E91E63"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(hex(presets[i].swatch.primary()), QString::fromLatin1(shade500[i]));
        EXPECT_EQ(presets[i].textColor, u"000000");
        EXPECT_EQ(presets[i].titleColor, u"626365");
    }
    // Changes the local list only. The new call on the next line must still return "000000", so
    // callers can edit their list without affecting others.
    presets[0].textColor = QStringLiteral("ffffff");
    EXPECT_EQ(accentPalettes()[0].textColor, u"000000");
}

TEST_F(ColorCodesTest, HexTextsInEveryForm)
{
    struct Case {
        const char *text;
        std::optional<QRgb> argb;
    };
    // The leading # is optional and case does not matter. Six digits give an opaque colour, while
    // eight start with the alpha: "AABBCCDD" has alpha AA. A single bad digit, as in "#12345g",
    // rejects the whole text.
    const Case cases[] = {
        {"#e3f2fd", 0xFFE3F2FD}, {"e3f2fd", 0xFFE3F2FD},  {"#AABBCC", 0xFFAABBCC}, {"AABBCCDD", 0xAABBCCDD},
        {"#80e3f2fd", 0x80E3F2FD}, {"#zzzzzz", std::nullopt}, {"", std::nullopt},  {"#12345g", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorFromHex(QString::fromLatin1(c.text));
        ASSERT_EQ(color.has_value(), c.argb.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.argb);
        }
    }
}

TEST_F(ColorCodesTest, ScaledHexCapsEachChannel)
{
    struct Case {
        const char *text;
        double factor;
        const char *expected; // nullptr: rejected
    };
    // Each channel is scaled on its own and capped at 255. In the first row 0x80 is 128 * 1.5 =
    // 192 = 0xC0, while 0xC0 is 192 * 1.5 = 288 and ends at 0xFF. A doubled # is accepted, but
    // five digits or a letter beyond F are rejected.
    const Case cases[] = {
        {"#80C0FF", 1.5, "#C0FFFF"}, {"#80C0FF", 1.0, "#80C0FF"}, {"#808080", 0.5, "#404040"},
        {"#010101", 0.5, "#010101"}, // 0.5 rounds away from zero
        {"##80C0FF", 1.0, "#80C0FF"}, {"#80C0F", 1.0, nullptr},   {"#GGC0FF", 1.0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorFromHexScaled(QString::fromLatin1(c.text), c.factor);
        // A null expected text stands for "no colour", so this compares acceptance before any
        // value is read.
        ASSERT_EQ(color.has_value(), c.expected != nullptr);
        if (color) {
            EXPECT_EQ(hex(*color), QString::fromLatin1(c.expected));
            EXPECT_EQ(color->alpha(), 255);
        }
    }
}

TEST_F(ColorCodesTest, LightenAndDarkenRoundHalvesAwayAndAreOpaque)
{
    // Halfway from 0 to 255 is 127.5, which rounds to 128 = 0x80. Cutting off the fraction would
    // give 7F.
    EXPECT_EQ(hex(lightenColor(QColor(0, 0, 0), 0.5)), u"#808080");
    EXPECT_EQ(hex(darkenColor(QColor(255, 255, 255), 0.5)), u"#808080");
    // Darkening by 0.4 keeps 0.6 of each channel: 144 gives 86.4, so 0x56; 202 gives 121.2, so
    // 0x79; 249 gives 149.4, so 0x95.
    EXPECT_EQ(hex(darkenColor(QColor(0x90, 0xCA, 0xF9), 0.4)), u"#567995");
    // The alpha of the input is dropped, not carried over: 128 here and 0 on the next line both
    // come out as 255.
    EXPECT_EQ(darkenColor(QColor(10, 20, 30, 128), 0.2).alpha(), 255);
    EXPECT_EQ(lightenColor(QColor(10, 20, 30, 0), 0.2).alpha(), 255);
    EXPECT_EQ(hex(lightenColor(QColor(0x12, 0x34, 0x56), 0.0)), u"#123456");
    EXPECT_EQ(hex(lightenColor(QColor(0x12, 0x34, 0x56), 1.0)), u"#FFFFFF");
}

TEST_F(ColorCodesTest, FileBackgroundFollowsAppearanceAndSettings)
{
    test::useAppearance(false);
    // With the flag true the file takes the light tint of its label, #FFEBEE for label 1. With
    // false the given hex is used, and without one the default blue tint, whatever the label.
    EXPECT_EQ(hex(fileBackgroundColor(1, {true, std::nullopt})), u"#FFEBEE");
    EXPECT_EQ(hex(fileBackgroundColor(1, {false, QStringLiteral("#fce4ec")})), u"#FCE4EC");
    EXPECT_EQ(hex(fileBackgroundColor(1, {false, std::nullopt})), u"#E3F2FD");
    test::useAppearance(true);
    // In the dark the custom colour is ignored and a fixed dark ground is used.
    EXPECT_EQ(hex(fileBackgroundColor(1, {false, QStringLiteral("#fce4ec")})), u"#1A222D");
}

TEST_F(ColorCodesTest, ConvertibleConditionOnlyForTrue)
{
    // Builds a reader that gives the answer for key "722" in group "condition" and an empty text
    // otherwise. A true result thus also proves that the function asked for exactly this pair.
    const auto reader = [](const QString &answer) {
        return [answer](const QString &key, const QString &group) {
            return key == u"722" && group == u"condition" ? answer : QString();
        };
    };
    EXPECT_TRUE(hasConvertibleCondition(reader(QStringLiteral("true"))));
    EXPECT_FALSE(hasConvertibleCondition(reader(QString())));
    EXPECT_FALSE(hasConvertibleCondition(reader(QStringLiteral("1"))));
    // An empty reader counts as "no condition" and must not be called.
    EXPECT_FALSE(hasConvertibleCondition({}));
}

// Minimal entry for the search: a key, an input key, and a value that may be absent.
struct Entry {
    QString key;
    QString inputKey;
    std::optional<QString> value;
};

TEST_F(ColorCodesTest, FilterValueStopsAtTheFirstMatch)
{
    const std::vector<Entry> entries{
        {QStringLiteral("price.min"), QStringLiteral("x"), std::nullopt},
        {QStringLiteral("price.min"), QStringLiteral("x"), QStringLiteral("100")},
        {QStringLiteral("meter"), QStringLiteral("area"), QStringLiteral("80")},
    };
    // Group and name are matched as "price.min". The first such entry has no value, and the search
    // ends there with false instead of going on to the "100" in the second.
    EXPECT_EQ(findFilterValue(entries, QStringLiteral("min"), QStringLiteral("price")), QVariant(false));
    // With the last argument true, the key and input key are compared separately, so "meter" and
    // "area" find the third entry. The same call without it finds nothing and returns false.
    EXPECT_EQ(findFilterValue(entries, QStringLiteral("area"), QStringLiteral("meter"), true), QVariant(QStringLiteral("80")));
    EXPECT_EQ(findFilterValue(entries, QStringLiteral("area"), QStringLiteral("meter")), QVariant(false));
    EXPECT_EQ(findFilterValue(entries, QStringLiteral("none"), QStringLiteral("x")), QVariant(false));
}

} // namespace
} // namespace dv
