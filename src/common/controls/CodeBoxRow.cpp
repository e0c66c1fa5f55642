/*
 * Edits a short code in a row of one-character line edits, with the texts held in a
 * VerifyCodeInput. A typed character goes from the box through textEdited into the input, and the
 * focus moves on; a text set on the input comes back through textChanged into its box. CodeBox
 * turns Paste, Backspace and Return into signals, and the row decides what they do. The row does
 * not own the input and uses its pointer in later slots, so the input must live as long as the row
 * is in use.
 */
#include "CodeBoxRow.h"

#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "server/JsonFields.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

namespace dv {

// A negative count gives no boxes. With a count of 6 and the text "1234", boxes 0 to 3 are filled
// and 4 and 5 stay empty.
VerifyCodeInput::VerifyCodeInput(int count, const QString &text, QObject *parent)
    : QObject(parent)
    , m_texts(size_t(std::max(count, 0)))
{
    for (int i = 0; i < std::min(count, int(text.size())); ++i)
        m_texts[size_t(i)] = text.at(i);
}

// An index outside the row throws from at(). An unchanged text emits nothing, which keeps input
// and boxes from answering each other.
void VerifyCodeInput::setText(int box, const QString &text)
{
    if (m_texts.at(size_t(box)) == text)
        return;
    m_texts[size_t(box)] = text;
    Q_EMIT textChanged(box, text);
}

// Gaps leave no trace: "1", "" and "3" give "13", so the result does not tell which box is empty.
QString VerifyCodeInput::code() const
{
    QString joined;
    for (const auto &text : m_texts)
        joined += text;
    return joined;
}

// Tests from the general to the particular: the text must be a plain number, then either hold a
// mobile number or be six characters long. "+989123456789" gives "09123456789", "123456" comes
// back unchanged and "12345" gives nothing.
std::optional<QString> codeFromClipboardText(const QString &text)
{
    // A number in ASCII digits, a sign and a decimal point allowed: "+98…" passes, while
    // spaces, letters and other digits do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    if (!number.match(text).hasMatch())
        return std::nullopt;
    static const QRegularExpression mobile(QStringLiteral(
        "(0|\\+98)?([ ]|,|-|[()]){0,2}9[1|2|3|4]([ ]|,|-|[()]){0,2}(?:[0-9]([ ]|,|-|[()]){0,2}){8}"));
    if (mobile.match(normaliseDigits(text)).hasMatch())
        return QStringLiteral("09") + text.right(9);
    if (text.size() == 6)
        return text;
    return std::nullopt;
}

CodeBox::CodeBox(bool readOnly, bool obscured, QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(1);
    setReadOnly(readOnly);
    setAlignment(Qt::AlignCenter);
    setFont(appFont(22, true));
    setInputMethodHints(Qt::ImhDigitsOnly);
    if (obscured)
        setEchoMode(QLineEdit::Password);
    // A read-only box takes no focus by click or Tab, so the user lands only on boxes that can be
    // edited.
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    // Last, because the colours depend on isReadOnly(), set above.
    restyle();
}

// Writes the colours into the style sheet as fixed text, so it must run again whenever the theme
// or the error state changes. An error sets both the plain and the focused border to red, so the
// mark stays visible while the user types in the box.
void CodeBox::restyle()
{
    const QColor ground = isDarkMode() ? QColor(0x0E, 0x16, 0x23) : QColor(0x37, 0x47, 0x4F);
    const QColor lockedGround = isDarkMode() ? QColor(0x22, 0x2E, 0x3A) : QColor(0x60, 0x7D, 0x8B);
    // 8226 is "•", the mark of a hidden character.
    const QColor fill = isReadOnly() ? lockedGround : ground;
    // On a dark card the ground alone is hardly seen: the edge is drawn a shade lighter.
    const QColor edge = isDarkMode() ? QColor(0x37, 0x47, 0x4F) : fill;
    const QColor error(0xF4, 0x43, 0x36);
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: #FFFFFF; border: 2px solid %2; border-radius: 6px;"
                                 " lineedit-password-character: 8226; }"
                                 "QLineEdit:focus { border-color: %3; }")
                      .arg(fill.name(), m_error ? error.name() : edge.name(),
                           m_error ? error.name() : QStringLiteral("#6abfff")));
}

void CodeBox::setErrorShown(bool shown)
{
    if (m_error == shown)
        return;
    m_error = shown;
    restyle();
}

bool CodeBox::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QLineEdit::event(event);
}

void CodeBox::keyPressEvent(QKeyEvent *event)
{
    // Taken before QLineEdit sees it: with a maximum length of 1 it would keep just one character
    // of the pasted text.
    if (event->matches(QKeySequence::Paste)) {
        Q_EMIT pasteRequested();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // The base deletes first, so textEdited has already cleared the text in the input when the
        // signal moves the focus. The signal comes from an empty box too, which lets repeated
        // Backspace walk back along the row.
        QLineEdit::keyPressEvent(event);
        Q_EMIT backspacePressed();
        return;
    }
    // Handled here, the key does not reach QLineEdit, so returnPressed is not emitted for it;
    // enterPressed takes its place.
    if (event->key() == Qt::Key_Return && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CodeBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After the click that brought the focus has placed its cursor.
    // Not when the focus has moved on meanwhile: a box left selected shows its highlight.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void CodeBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    deselect();
}

// Replaces the standard menu of QLineEdit with a single paste action that takes the same way as
// the keyboard. popup() returns at once, so the menu is left to delete itself when it closes.
void CodeBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (isReadOnly())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("چسباندن"), this, [this] { Q_EMIT pasteRequested(); });
    menu->popup(event->globalPos());
}

CodeBoxRow::CodeBoxRow(VerifyCodeInput *input, Options options, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
    , m_options(options)
{
    // Digits read left to right in a right-to-left page too.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addStretch();
    const int count = input->count();
    for (int i = 0; i < count; ++i) {
        auto *box = new CodeBox(i < options.readOnlyCount, options.obscured, this);
        box->setFixedSize(options.boxWidth, options.boxHeight);
        box->setText(input->text(i));
        box->setObjectName(QStringLiteral("codeBox%1").arg(i));
        row->addWidget(box);
        m_boxes.push_back(box);
        // textEdited comes from the user's editing only, not from setText(), so filling the boxes
        // from the input moves no focus. The next box is looked up when the slot runs, as it does
        // not exist yet while this one is being connected. completed() says that the last box got
        // a character; earlier ones may still be empty.
        connect(box, &QLineEdit::textEdited, this, [this, i, count](const QString &text) {
            m_input->setText(i, text);
            if (text.isEmpty())
                return;
            if (i < count - 1)
                m_boxes[size_t(i + 1)]->setFocus(Qt::TabFocusReason);
            else
                Q_EMIT completed();
        });
        connect(box, &CodeBox::backspacePressed, this, [this, i] {
            // With two read-only boxes, Backspace in box 3 moves to box 2, but in box 2 the focus
            // stays, since 1 is below readOnlyCount.
            if (i - 1 >= m_options.readOnlyCount && i - 1 >= 0)
                m_boxes[size_t(i - 1)]->setFocus(Qt::BacktabFocusReason);
        });
        connect(box, &CodeBox::enterPressed, this, [this, i, count] {
            if (i == count - 1)
                Q_EMIT submitted();
        });
        connect(box, &CodeBox::pasteRequested, this, &CodeBoxRow::pasteFromClipboard);
    }
    row->addStretch();
    connect(input, &VerifyCodeInput::textChanged, this, [this](int box, const QString &text) {
        // While the user types, the box already holds this text; writing it again would disturb
        // its cursor and undo history.
        if (m_boxes[size_t(box)]->text() != text)
            m_boxes[size_t(box)]->setText(text);
    });
}

void CodeBoxRow::focusFirstEditable()
{
    // With every box read-only, or no box at all, there is nothing to focus and the index would be
    // out of range.
    if (m_options.readOnlyCount < boxCount())
        m_boxes[size_t(m_options.readOnlyCount)]->setFocus(Qt::OtherFocusReason);
}

// Only reports the value: the boxes stay as they are until the receiver of pasted() writes to the
// input. A text that is not recognised is dropped without a signal.
void CodeBoxRow::pasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (const auto value = codeFromClipboardText(text))
        Q_EMIT pasted(*value);
}

void CodeBoxRow::setErrorShown(bool shown)
{
    for (CodeBox *box : m_boxes)
        box->setErrorShown(shown);
}

QSize CodeBoxRow::sizeHint() const
{
    // Counts one pixel of spacing for each box: six boxes of 44 give 6 × 45 = 270.
    return {boxCount() * (m_options.boxWidth + 1), m_options.boxHeight};
}

} // namespace dv
