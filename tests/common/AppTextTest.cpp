/*
 * Checks how the text widgets measure, cut and shrink their text, and how icon names are turned
 * into the code points of the icon font. The text tests build small widgets and read back font,
 * size hint, line count and elision; two of them compare a widget measured many times with a fresh
 * one, so that kept measures cannot go stale unnoticed. The icon tests give the stylesheet reader
 * short rules, good and broken, and then the bundled stylesheet, whose names are worked out a
 * second time by a plain pattern. Text colours follow a global appearance, so the fixture puts
 * light back after each text test.
 */
#include "KitTestEnvironment.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppText.h"
#include "common/text/LinkifiedText.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontInfo>

#include <gtest/gtest.h>

#include <functional>

namespace dv {
namespace {

class AppTextTest : public ::testing::Test {
protected:
    void TearDown() override { test::useAppearance(false); }
};

TEST_F(AppTextTest, DefaultsAreTheAppFontSizeAndTextColour)
{
    AppText text(QStringLiteral("سلام"));
    EXPECT_EQ(text.options().size, 18);
    EXPECT_EQ(text.textFont().weight(), QFont::Normal);
    // QFontInfo tells which font was really found, not which was asked for, so this fails when
    // Vazirmatn is not available to the program.
    EXPECT_EQ(QFontInfo(text.textFont()).family(), u"Vazirmatn");
    EXPECT_EQ(text.color().name().toUpper(), u"#000000");
    // The same widget is asked again after the switch, so the colour must be looked up when read
    // and not fixed when the text is made.
    test::useAppearance(true);
    EXPECT_EQ(text.color().name().toUpper(), u"#FEFEFE");
}

TEST_F(AppTextTest, BoldIsSevenHundredAndNothingElse)
{
    AppTextOptions bold;
    bold.bold = true;
    EXPECT_EQ(AppText(QStringLiteral("x"), bold).textFont().weight(), QFont::Bold);
    AppTextOptions plain;
    plain.bold = false;
    EXPECT_EQ(AppText(QStringLiteral("x"), plain).textFont().weight(), QFont::Normal);
}

TEST_F(AppTextTest, EmptyTextStillTakesOneLine)
{
    AppText empty;
    AppText line(QStringLiteral("سلام"));
    EXPECT_GT(empty.sizeHint().height(), 10);
    // An empty text is as tall as one line, so a row does not change its height when its text
    // arrives.
    EXPECT_EQ(empty.sizeHint().height(), line.sizeHint().height());
}

TEST_F(AppTextTest, PaddingIsAddedOnlyWhenGiven)
{
    AppText bare(QStringLiteral("سلام"));
    AppTextOptions padded;
    // Left and right add 5 + 11 = 16 to the width, top and bottom 7 + 13 = 20 to the height. With
    // four different numbers, a side counted in the wrong direction changes the sums.
    padded.padding = QMargins(5, 7, 11, 13);
    AppText withPadding(QStringLiteral("سلام"), padded);
    EXPECT_EQ(withPadding.sizeHint().width(), bare.sizeHint().width() + 16);
    EXPECT_EQ(withPadding.sizeHint().height(), bare.sizeHint().height() + 20);
}

TEST_F(AppTextTest, ServerTextIsNeverReadAsMarkup)
{
    // A name from the server that looks like markup is shown as it is.
    AppText name(QStringLiteral("<b>رضا</b>"));
    AppText plain(QStringLiteral("رضا"));
    // Read as markup, both texts would show the same four letters at about the same width. The
    // tags add seven characters, which must make the name more than twice as wide.
    EXPECT_GT(name.sizeHint().width(), plain.sizeHint().width() * 2);
    EXPECT_EQ(name.text(), u"<b>رضا</b>");
}

TEST_F(AppTextTest, EllipsisTextStaysOnOneLine)
{
    auto *title = ellipsisText(PaletteSlot::accent,
                               QStringLiteral("یک عنوان بسیار طولانی که در یک خط جا نمی شود و باید کوتاه شود"), 20);
    // The helper returns a bare pointer to a widget without a parent, so the unique_ptr has to
    // take it over.
    std::unique_ptr<AppText> owner(title);
    title->resize(200, 40);
    EXPECT_EQ(title->lineCount(), 1);
    EXPECT_TRUE(title->isElided());
    title->resize(2000, 40);
    EXPECT_FALSE(title->isElided());
    // The height asked for is that of one line at either width, even at 200 where the text is cut.
    EXPECT_EQ(title->heightForWidth(200), title->heightForWidth(2000));
}

TEST_F(AppTextTest, MaxLinesLimitsTheHeight)
{
    const QString long_ = QStringLiteral("متن بلندی که در چند خط شکسته می شود و از جای خود بیرون نمی زند و خوانا می ماند");
    AppText unlimited(long_);
    AppTextOptions two;
    two.maxLines = 2;
    AppText limited(long_, two);
    EXPECT_GT(unlimited.heightForWidth(120), limited.heightForWidth(120));
    // The line count depends on the real size, so the text first gets the height it asked for
    // itself at this width.
    limited.resize(120, limited.heightForWidth(120));
    EXPECT_EQ(limited.lineCount(), 2);
}

TEST_F(AppTextTest, FitTextShrinksByWholeStepsDownToFive)
{
    std::unique_ptr<AppText> fit(fitText(PaletteSlot::text, 1, QStringLiteral("مشاورین"), 30));
    fit->resize(1000, 100);
    EXPECT_EQ(fit->shownSize(), 30);
    double previous = 30;
    // The width shrinks while the height stays at 100. Two neighbouring widths may give the same
    // size but a narrower one may not give a larger size, and each size must be a whole number.
    for (int width : {120, 80, 50, 30}) {
        fit->resize(width, 100);
        const double size = fit->shownSize();
        EXPECT_LE(size, previous) << width;
        EXPECT_EQ(size, std::floor(size));
        previous = size;
    }
    EXPECT_LT(previous, 30);
    // No size fits into 2 by 2, so this shows where the shrinking stops.
    fit->resize(2, 2);
    EXPECT_EQ(fit->shownSize(), 5);
}

TEST_F(AppTextTest, FitTextPicksTheLargestSizeThatFits)
{
    std::unique_ptr<AppText> fit(fitText(PaletteSlot::text, std::nullopt, QStringLiteral("۱۲۳٬۴۵۶"), 40));
    fit->resize(60, 200);
    const double size = fit->shownSize();
    // At 5 or at 40 the search would have ended at one of its limits, and the check with one step
    // more would prove nothing.
    ASSERT_GT(size, 5);
    ASSERT_LT(size, 40);
    // One step larger would not fit in the width.
    AppTextOptions bigger;
    bigger.size = size + 1;
    AppText probe(QStringLiteral("۱۲۳٬۴۵۶"), bigger);
    // One pixel is taken off the hint, so that a width rounded up is not mistaken for one that
    // does not fit.
    EXPECT_GT(probe.sizeHint().width() - 1, 60);
}

// Measures kept between calls must answer as a text measured for the first time does,
// after every change that moves its lines.
TEST_F(AppTextTest, KeptLayoutsFollowEveryChangeOfTheText)
{
    const QString long_ = QStringLiteral("متن بلندی که در چند خط شکسته می شود و از جای خود بیرون نمی زند و خوانا می ماند");
    const QString short_ = QStringLiteral("کوتاه");
    // A row names one change and the state it must lead to. The change is made on a widget that
    // has been measured already, while text, size, fit and direction describe the fresh widget it
    // is compared with.
    struct Case {
        const char *name;
        std::function<void(AppText &)> change;
        QString text;
        double size;
        bool fit;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"new text", [&](AppText &t) { t.setText(short_); }, short_, 18, false, Qt::RightToLeft},
        {"new size", [](AppText &t) { t.setSize(26); }, long_, 26, false, Qt::RightToLeft},
        {"shrinking", [](AppText &t) { t.setShrinkToFit(true); }, long_, 18, true, Qt::RightToLeft},
        {"direction", [](AppText &t) { t.setLayoutDirection(Qt::LeftToRight); }, long_, 18, false, Qt::LeftToRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppTextOptions two;
        two.maxLines = 2;
        two.overflow = TextOverflow::ellipsis;
        AppText measured(long_, two);
        measured.setLayoutDirection(Qt::RightToLeft);
        // Asks for three widths and then takes a real size, so that measures may be kept before
        // the change. Without this there would be nothing stale to find.
        for (int width : {90, 200, 1000})
            (void)measured.heightForWidth(width);
        measured.resize(90, 60);
        (void)measured.isElided();
        c.change(measured);

        two.size = c.size;
        AppText fresh(c.text, two);
        fresh.setLayoutDirection(c.direction);
        // The fresh text gets its final state before anything is measured, and then the same 90 by
        // 60 size, on which line count, elision and shown size depend.
        fresh.setShrinkToFit(c.fit);
        fresh.resize(90, 60);
        for (int width : {90, 200, 1000})
            EXPECT_EQ(measured.heightForWidth(width), fresh.heightForWidth(width)) << width;
        EXPECT_EQ(measured.lineCount(), fresh.lineCount());
        EXPECT_EQ(measured.isElided(), fresh.isElided());
        EXPECT_EQ(measured.shownSize(), fresh.shownSize());
    }
}

// A linked text keeps its runs between widths: one cut at a narrow width is whole again
// at a wide one, and every width measures as on a new text.
TEST_F(AppTextTest, LinkedTextMeasuresEachWidthAsANewOne)
{
    const QString text = QStringLiteral("برای دیدن فایل به https://example.com/a/b سر بزنید یا با 09121234567 تماس بگیرید و "
                                        "پیام بگذارید تا در اولین فرصت پاسخ دهیم");
    // Begins with a width that leaves the text uncut, then goes down and up again. 120 and 60 come
    // twice with other widths in between, so an answer kept from the first time is asked for
    // again.
    const int widths[] = {1 << 20, 120, 60, 400, 120, 2000, 60};
    LinkifiedText kept(PaletteSlot::text, 3, text, 16);
    // Taken before any narrow width and compared after every step, since cutting the text must not
    // change how wide it would like to be.
    const int natural = kept.naturalWidth();
    for (int width : widths) {
        SCOPED_TRACE(width);
        LinkifiedText fresh(PaletteSlot::text, 3, text, 16);
        EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width));
        kept.resize(width, kept.heightForWidth(width));
        fresh.resize(width, fresh.heightForWidth(width));
        EXPECT_EQ(kept.lineCount(), fresh.lineCount());
        EXPECT_EQ(kept.isElided(), fresh.isElided());
        EXPECT_EQ(kept.naturalWidth(), natural);
    }
    kept.resize(2000, 100);
    EXPECT_FALSE(kept.isElided());
    // A point outside the widget touches no link and gives an empty string.
    EXPECT_EQ(kept.linkAt(QPoint(-1, -1)), QString());
    // The phone number counts as a link too. Both come back whole and in the order of the text,
    // although the widget was cut at narrow widths before.
    EXPECT_EQ(kept.links(), (QStringList{QStringLiteral("https://example.com/a/b"), QStringLiteral("09121234567")}));
}

TEST(AppIcon, NamesMapToTheFontsCodePoints)
{
    EXPECT_EQ(AppIcon::mdiCodePoint(QStringLiteral("checkCircle")), 0xF05E0u);
    EXPECT_EQ(AppIcon::mdiCodePoint(QStringLiteral("magnify")), 0xF0349u);
    EXPECT_EQ(AppIcon::mdiCodePoint(QStringLiteral("chevronLeft")), 0xF0141u);
    // For these three names it is enough that they are known, because an unknown name gives 0, and
    // mdi() then gives a null icon.
    EXPECT_NE(AppIcon::mdiCodePoint(QStringLiteral("exclamationThick")), 0u);
    EXPECT_NE(AppIcon::mdiCodePoint(QStringLiteral("applicationSettingsOutline")), 0u);
    EXPECT_NE(AppIcon::mdiCodePoint(QStringLiteral("battery10")), 0u);
    EXPECT_EQ(AppIcon::mdiCodePoint(QStringLiteral("noSuchIcon")), 0u);
    EXPECT_TRUE(AppIcon::mdi(QStringLiteral("noSuchIcon")).isNull());
    EXPECT_EQ(AppIcon::material(0xE5C9).font(), AppIcon::Font::material);
}

TEST(AppIcon, StylesheetRulesGiveNamesAndCodePoints)
{
    struct Case {
        const char *css;
        std::vector<std::pair<const char *, char32_t>> names;
    };
    // A dash is dropped and the letter after it becomes a capital: check-circle gives checkCircle,
    // while battery-10 gives battery10, as a digit has none. Hex digits may be in either case,
    // with spaces or line breaks around the value. A rule gives no name when the backslash is
    // absent or has no digits after it, when the class has a capital letter, or when the code is
    // too large: 10FFFF, the last Unicode code point, is still taken, FFFFFFFFFF is not.
    const Case kCases[] = {
        {R"(.mdi-check::before { content: "\F012C"; })", {{"check", 0xF012C}}},
        {".mdi-check-circle::before {\n\tcontent:\n \"\\f05e0\";\n}", {{"checkCircle", 0xF05E0}}},
        {R"(.mdi-battery-10::before{content:"\F007A"})", {{"battery10", 0xF007A}}},
        {R"(.mdi-application-settings-outline::before { content: "\F1557"; })", {{"applicationSettingsOutline", 0xF1557}}},
        // The font's own rules and the helpers around the icons name no glyph.
        {".mdi:before,\n.mdi-set { display: inline-block; }\n.mdi-spin::before { animation: mdi-spin 2s; }", {}},
        {R"(.mdi-flip-h::before, .mdi-flip-h:before { transform: scaleX(-1); })", {}},
        // Broken rules are passed over, and the next good one is still read.
        {R"(.mdi-a::before { content: "\"; } .mdi-b::before { content: "\F0001"; })", {{"b", 0xF0001}}},
        {R"(.mdi-a::before { content: "F0001"; } .mdi-Big::before { content: "\F0002"; })", {}},
        {R"(.mdi-huge::before { content: "\FFFFFFFFFF"; } .mdi-ok::before { content: "\10FFFF"; })", {{"ok", 0x10FFFF}}},
        // A file cut short ends the table without reading past its end.
        {R"(.mdi-cut::before { content: "\F01)", {}},
        {R"(.mdi-cut::before { content: ")", {}},
        {".mdi-", {}},
        {"", {}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.css);
        // Whole tables are compared, so a name too many fails just like one that is absent, and
        // the order of the rules does not matter.
        QHash<QString, char32_t> expected;
        for (const auto &[name, code] : c.names)
            expected.insert(QString::fromLatin1(name), code);
        EXPECT_EQ(mdiNamesFromStylesheet(QByteArrayView(c.css)), expected);
    }
}

TEST(AppIcon, EveryIconOfTheBundledStylesheetIsNamed)
{
    QFile file(QStringLiteral(":/assets/fonts/materialdesignicons.css"));
    // The path is a Qt resource, so the stylesheet has to be built into the test program.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray css = file.readAll();
    // Every glyph rule of the real file, found by a plain pattern.
    const QRegularExpression rule(QStringLiteral(R"re(\.mdi-([a-z0-9-]+)::before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)")re"));
    QHash<QString, char32_t> expected;
    for (auto it = rule.globalMatch(QString::fromUtf8(css)); it.hasNext();) {
        const auto match = it.next();
        QString camel;
        bool upper = false;
        for (const QChar c : match.capturedView(1)) {
            // A dash is not copied but makes the next character upper case, and the mark is
            // cleared once that character is written. toUpper() leaves a digit as it is.
            upper = upper || c == u'-';
            if (c != u'-') {
                camel.append(upper ? c.toUpper() : c);
                upper = false;
            }
        }
        // The code is read as a hexadecimal number. A name that came twice would keep its last
        // code, because insert() replaces the value.
        expected.insert(camel, match.capturedView(2).toUInt(nullptr, 16));
    }
    // Shows that the pattern really found the rules; otherwise two empty tables would be equal and
    // the test would pass.
    ASSERT_GT(expected.size(), 7000);
    EXPECT_EQ(mdiNamesFromStylesheet(css), expected);
}

} // namespace
} // namespace dv
