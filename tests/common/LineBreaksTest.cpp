/*
 * Checks the rule that stores line breaks as CR LF and puts a blank into an empty line, in three
 * forms: over a whole text, as an edit at the cursor while typing, and inside a real text box. The
 * first two run from tables of given and expected values, the third from simulated key presses.
 */
#include "common/text/LineBreaks.h"

#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

namespace dv {
namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(LineBreaks, StoredAsCrLfWithABlankInEmptyLines)
{
    struct Case {
        const char *given;
        const char *stored;
    };
    // Pairs of breaks are matched from left to right. Three line feeds make one pair, which gets
    // the blank, and a single break left over; four make two pairs, so two blanks.
    const Case cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\n\nb", "a\r\n \r\nb"},
        {"a\n\n\nb", "a\r\n \r\n\r\nb"}, // matches do not overlap
        {"a\n\n\n\nb", "a\r\n \r\n\r\n \r\nb"},
        {"a\r\nb\nc", "a\r\nb\r\nc"},     // a break already stored stays one break
        {"a\r\n\r\nb", "a\r\n \r\nb"},
        {"\n", "\r\n"},
        {"no break", "no break"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(withStoredLineBreaks(text(c.given)), text(c.stored));
    }
}

TEST(LineBreaks, RuleRunsOnlyAfterALineFeedBeforeTheCursor)
{
    struct Case {
        const char *given;
        int cursor;
        // Empty means that the text and the cursor stay as they are; otherwise it holds the new
        // text and the new cursor position.
        std::optional<LineBreakEdit> expected;
    };
    // The cursor moves by the characters put in before it: from 2 to 3 for one carriage return,
    // from 3 to 6 for two carriage returns and a blank.
    const Case cases[] = {
        {"a\n", 2, LineBreakEdit{text("a\r\n"), 3}},
        {"a\n\n", 3, LineBreakEdit{text("a\r\n \r\n"), 6}},
        {"a\nb", 2, LineBreakEdit{text("a\r\nb"), 3}},
        {"a\nb", 3, std::nullopt},          // the character before the cursor is a letter
        {"a\n", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"a\r\n", 3, std::nullopt},         // already stored: nothing changes
        {"a\n", 7, std::nullopt},           // a cursor beyond the text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.given) + " @" + std::to_string(c.cursor));
        EXPECT_EQ(lineBreakEditAt(text(c.given), c.cursor), c.expected);
    }
}

TEST(LineBreaks, TextBoxKeepsTheBlankAndReadsCrLf)
{
    QPlainTextEdit box;
    keepStoredLineBreaks(box);
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("a"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("b"));
    // The box itself holds plain line feeds with the blank already typed in; the carriage returns
    // appear only in the stored form read below.
    EXPECT_EQ(box.toPlainText(), text("a\n \nb"));
    EXPECT_EQ(textWithStoredLineBreaks(box), text("a\r\n \r\nb"));
    // The five characters are a, break, blank, break and b, so the cursor stands after the b and
    // the inserted blank has not left it behind.
    EXPECT_EQ(box.textCursor().position(), 5);
}

} // namespace
} // namespace dv
