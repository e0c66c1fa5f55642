/*
 * These tests cover entering a code one character per box: the model that holds the texts, the
 * recognition of clipboard text, and the row of line edits working on that model. Row tests
 * usually call build() first, then send real key events to single boxes and compare the focused
 * box, the emitted signals and the joined code in the model. The row must be shown in an active
 * window before that, because focus decides where typing goes next. The last test reads pixels
 * from the rendered boxes to check their colours.
 */
#include "KitTestEnvironment.h"

#include "common/controls/CodeBoxRow.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dv {
namespace {

TEST(VerifyCodeInput, FillsBoxesFromTheTextAndJoinsThem)
{
    struct Case {
        int count;
        const char *text;
        const char *code;
    };
    // Text longer than the row is cut: "1234567" in 6 boxes keeps "123456". Shorter text leaves
    // the remaining boxes empty and does not pad the code.
    const Case cases[] = {{11, "09", "09"}, {6, "1234567", "123456"}, {4, "", ""}, {11, "09123456789", "09123456789"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        VerifyCodeInput input(c.count, QString::fromUtf8(c.text));
        EXPECT_EQ(input.count(), c.count);
        EXPECT_EQ(input.code(), QString::fromUtf8(c.code));
    }
    VerifyCodeInput gaps(4, QStringLiteral("12"));
    // Box 2 stays empty between "2" and "9". The joined code closes the gap, so "129" does not
    // tell which box each character came from.
    gaps.setText(3, QStringLiteral("9"));
    EXPECT_EQ(gaps.code(), QStringLiteral("129"));
}

TEST(CodeFromClipboard, MobileNumbersCodesAndTheRest)
{
    struct Case {
        const char *clipboard;
        std::optional<const char *> value;
    };
    // Mobile numbers are brought to the 11-digit form with a leading 0: "+98" is replaced by it,
    // and a bare 10-digit number gets it added. Otherwise exactly 6 digits count as a code, so 5
    // and 7 are both refused. Spaces are not stripped.
    const Case cases[] = {
        {"+989121234567", "09121234567"},
        {"09121234567", "09121234567"},
        {"9121234567", "09121234567"},
        {"09351234567", "09351234567"}, // 93 is a known operator prefix
        {"123456", "123456"},
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"0912 123 4567", std::nullopt},
        {"12a456", std::nullopt},
        {"۱۲۳۴۵۶", std::nullopt}, // only ASCII digits count as a number
        {"", std::nullopt},
        {"09551234567", std::nullopt}, // 95 is no mobile prefix, and 11 characters are no code
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clipboard);
        const auto value = codeFromClipboardText(QString::fromUtf8(c.clipboard));
        if (c.value)
            EXPECT_EQ(value, QString::fromUtf8(*c.value));
        else
            EXPECT_FALSE(value.has_value()) << value->toStdString();
    }
}

class CodeBoxRowTest : public ::testing::Test {
protected:
    // Creates the model, then the row over it, and waits until the window is active so that
    // setFocus() takes effect. A failed ASSERT here leaves this helper but not the calling test.
    void build(int count, int readOnly, const QString &text = {})
    {
        input = std::make_unique<VerifyCodeInput>(count, text);
        row = std::make_unique<CodeBoxRow>(input.get(), CodeBoxRow::Options{.readOnlyCount = readOnly});
        row->show();
        QApplication::setActiveWindow(row.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(row.get()));
    }
    // Index of the box with keyboard focus, or -1 when no box has it.
    int focusedBox() const
    {
        for (int i = 0; i < row->boxCount(); ++i) {
            if (row->box(i)->hasFocus())
                return i;
        }
        return -1;
    }

    // Declared before the row, which works on it through a raw pointer. Members are destroyed in
    // reverse order, so the row goes first.
    std::unique_ptr<VerifyCodeInput> input;
    std::unique_ptr<CodeBoxRow> row;
};

TEST_F(CodeBoxRowTest, TypingWalksForwardAndCompletesOnTheLastBox)
{
    build(4, 0);
    QSignalSpy completed(row.get(), &CodeBoxRow::completed);
    row->focusFirstEditable();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(focusedBox(), i);
        // Checked before each key, so completed must not fire after the first three digits, only
        // with the fourth.
        EXPECT_EQ(completed.count(), 0);
        QTest::keyClicks(row->box(focusedBox()), QString::number(i + 1));
    }
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(input->code(), QStringLiteral("1234"));
}

TEST_F(CodeBoxRowTest, TheLastBoxCompletesEvenWithEmptyBoxesBefore)
{
    build(4, 0);
    QSignalSpy completed(row.get(), &CodeBoxRow::completed);
    row->box(3)->setFocus();
    QTest::keyClicks(row->box(3), QStringLiteral("7"));
    // Completion depends on the position of the box, not on how many are filled. A listener can
    // therefore receive a code shorter than the row, here just "7".
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(input->code(), QStringLiteral("7"));
}

TEST_F(CodeBoxRowTest, BackspaceStopsAtTheReadOnlyBoxes)
{
    build(11, 2, QStringLiteral("09"));
    EXPECT_TRUE(row->box(0)->isReadOnly());
    EXPECT_TRUE(row->box(1)->isReadOnly());
    EXPECT_FALSE(row->box(2)->isReadOnly());
    row->box(3)->setFocus();
    // Box 3 is empty, so Backspace moves back to box 2. A second press there finds the read-only
    // box 1 before it, so the focus stays and the prefix "09" survives.
    QTest::keyClick(row->box(3), Qt::Key_Backspace);
    EXPECT_EQ(focusedBox(), 2);
    QTest::keyClick(row->box(2), Qt::Key_Backspace);
    EXPECT_EQ(focusedBox(), 2);
    EXPECT_EQ(input->code(), QStringLiteral("09"));
}

TEST_F(CodeBoxRowTest, EnterSubmitsOnlyFromTheLastBoxAndNotWithShift)
{
    build(6, 0);
    QSignalSpy submitted(row.get(), &CodeBoxRow::submitted);
    row->box(2)->setFocus();
    QTest::keyClick(row->box(2), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);
    row->box(5)->setFocus();
    // Shift is tried in the last box, where a plain Enter does submit, so the modifier alone
    // explains the missing signal.
    QTest::keyClick(row->box(5), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(submitted.count(), 0);
    QTest::keyClick(row->box(5), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
}

TEST_F(CodeBoxRowTest, PasteReportsARecognisedValueAndInsertsNothing)
{
    build(6, 0);
    QSignalSpy pasted(row.get(), &CodeBoxRow::pasted);
    row->box(0)->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("654321"));
    QTest::keySequence(row->box(0), QKeySequence::Paste);
    // ASSERT rather than EXPECT, because the next line reads the first recorded signal and needs
    // it to exist.
    ASSERT_EQ(pasted.count(), 1);
    EXPECT_EQ(pasted.at(0).at(0).toString(), QStringLiteral("654321"));
    // The row only reports the pasted value. Filling the boxes is left to whoever listens to the
    // signal.
    EXPECT_EQ(input->code(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    QTest::keySequence(row->box(0), QKeySequence::Paste);
    // "hello" is neither a number nor a code, so the count stays at the 1 from the first paste.
    EXPECT_EQ(pasted.count(), 1);
}

TEST_F(CodeBoxRowTest, BoxesRunLeftToRightInARightToLeftPage)
{
    build(6, 0);
    row->setParent(nullptr);
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    row->setParent(&page);
    page.resize(400, 80);
    row->resize(400, 60);
    page.show();
    // The page runs right to left, which would normally mirror a layout and put box 0 on the
    // right. Digits of a code must still read from left to right.
    EXPECT_LT(row->box(0)->x(), row->box(5)->x());
    // The page is a local and would delete the row as its child, and the fixture's unique_ptr
    // would then delete it again. Detaching leaves a single owner.
    row->setParent(nullptr);
}

TEST_F(CodeBoxRowTest, ObscuredBoxesHideTheirCharactersButKeepThem)
{
    input = std::make_unique<VerifyCodeInput>(4, QStringLiteral("12"));
    // Built directly instead of through build(), since reading the echo mode and display text
    // needs neither focus nor an active window.
    row = std::make_unique<CodeBoxRow>(input.get(), CodeBoxRow::Options{.obscured = true});
    EXPECT_EQ(row->box(0)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(row->box(0)->displayText(), QStringLiteral("•"));
    // An empty box shows no bullet, so the filled length stays visible even when the characters
    // are hidden.
    EXPECT_EQ(row->box(2)->displayText(), QString());
    EXPECT_EQ(input->code(), QStringLiteral("12"));
}

// A box's ground follows the appearance, and its border marks the focus and an error; each
// is drawn again as it changes.
TEST_F(CodeBoxRowTest, TheBoxesDrawTheirGroundFocusAndErrorAgainOnEveryChange)
{
    build(3, 0);
    // grab() renders the box at the moment of the call, so each check sees its current state. The
    // border is sampled 1 pixel in from the left at half height, the ground at half width, 6
    // pixels above the bottom.
    const auto pixel = [&](int box, QPoint at) { return row->box(box)->grab().toImage().pixelColor(at); };
    const auto border = [&](int box) { return test::hex(pixel(box, QPoint(1, row->box(box)->height() / 2))); };
    const auto ground = [&](int box) {
        return test::hex(pixel(box, QPoint(row->box(box)->width() / 2, row->box(box)->height() - 6)));
    };
    // In the error rows the focused and other colours are equal: the error colour takes the place
    // of the focus colour. The ground depends on the appearance alone.
    const struct {
        bool dark;
        bool error;
        const char *ground;
        const char *focused;
        const char *other;
    } cases[] = {
        {false, false, "#37474F", "#6ABFFF", "#37474F"},
        {true, false, "#0E1623", "#6ABFFF", "#37474F"}, // an edge lighter than the dark ground
        {false, true, "#37474F", "#F44336", "#F44336"},
        {true, true, "#0E1623", "#F44336", "#F44336"},
    };
    // The same row is used for all four cases, so boxes that already exist have to pick up each
    // new appearance and error state.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dark ? "dark" : "light") + (c.error ? ", error" : ""));
        test::useAppearance(c.dark);
        row->setErrorShown(c.error);
        row->box(1)->setFocus();
        const QString focused = QString::fromLatin1(c.focused);
        const QString other = QString::fromLatin1(c.other);
        EXPECT_EQ(ground(0), QString::fromLatin1(c.ground));
        EXPECT_EQ(border(1), focused);
        EXPECT_EQ(border(0), other);
        row->box(0)->setFocus();
        EXPECT_EQ(border(0), focused) << "the box that gained the focus";
        EXPECT_EQ(border(1), other) << "the box that lost it";
    }
    // This fixture has no TearDown, so the light appearance is restored by hand for the tests that
    // follow.
    test::useAppearance(false);
}

} // namespace
} // namespace dv
