/*
 * Builds two text inputs for forms, each a widget that paints its own rounded box around a
 * frameless Qt editor laid out inside it. The constructor creates either a line or a multi-line
 * box, decided by maxLines, and the other pointer stays null. In a one-line AppTextField a
 * keystroke passes through admittedInput(), then applyFormatters(), and then goes out as
 * changed(); m_last and m_lastCursor carry the previous state between edits. Its box form instead
 * cuts the text to the maximum length and refits the height. Focus belongs to the inner editor, so
 * both widgets watch it through event filters.
 */
#include "TextFields.h"

#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/MaterialSwatch.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace dv {

namespace {

const QColor kErrorRed(0xF4, 0x43, 0x36);

// The colours are copied into the editor's palette, so they must be applied again after a theme
// change; event() of both fields does so. Base and Window are transparent to let the box painted
// by the field show through.
void styleEditor(QWidget *editor, double textSize, const QString &family)
{
    editor->setFont(appFont(textSize, false, family));
    QPalette p = editor->palette();
    p.setColor(QPalette::Text, AppPalette::text());
    p.setColor(QPalette::PlaceholderText, AppPalette::accentText());
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Highlight, MaterialSwatch::blue.primary());
    p.setColor(QPalette::HighlightedText, Qt::white);
    editor->setPalette(p);
    editor->setAutoFillBackground(false);
}

QPlainTextEdit *makeBox(QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->viewport()->setAutoFillBackground(false);
    box->document()->setDocumentMargin(2);
    return box;
}

QLineEdit *makeLine(QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    return line;
}

// Accepts ASCII digits, Arabic-Indic digits (U+0660 to U+0669) and Persian ones (U+06F0 to
// U+06F9). QChar::isDigit() would also let in the digits of other scripts.
bool isAnyDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9);
}

} // namespace

QString admittedInput(const QString &text, KeyboardType keyboard, bool thousands, std::optional<int> maxDigits,
                      bool whole)
{
    // Grouping is tested first: an amount is filtered whatever keyboard it names.
    if (!thousands && keyboard != KeyboardType::number && keyboard != KeyboardType::phone)
        return text;
    QString kept;
    kept.reserve(text.size());
    int digits = 0;
    bool point = false;
    for (const QChar c : text) {
        if (isAnyDigit(c)) {
            // Only an amount is limited by its digits; the line's own limit holds the others.
            if (thousands && maxDigits && digits >= *maxDigits)
                continue;
            ++digits;
            kept.append(c);
        } else if (thousands) {
            if (c == u',')
                kept.append(c);
        } else if (keyboard == KeyboardType::number) {
            // A second decimal mark is dropped and the digits after it stay: "1.2.3" becomes
            // "1.23", or "123" for a whole number.
            if ((c == u'.' || c == QChar(0x066B)) && !point && !whole) {
                point = true;
                kept.append(u'.');
            }
        } else if (c == u'+' || c == u'-' || c == u' ' || c == u'(' || c == u')' || c == u'.' || c == u'/'
                   || c == u'*' || c == u'#') {
            // What a telephone keypad offers: the filter's days ("1403/01/02") and decimal
            // ranges use this keyboard too.
            kept.append(c);
        }
    }
    return kept;
}

AppTextField::AppTextField(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    if (isMultiLine()) {
        m_box = makeBox(this);
        m_box->setPlainText(m_options.text);
        m_box->setPlaceholderText(m_options.hint);
        m_box->setReadOnly(m_options.readOnly);
        auto option = m_box->document()->defaultTextOption();
        option.setAlignment(m_options.textAlign);
        m_box->document()->setDefaultTextOption(option);
        styleEditor(m_box, m_options.textSize, m_options.fontFamily);
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] {
            QString text = m_box->toPlainText();
            // Cuts typed or pasted text at the limit. The blocker keeps setPlainText() from
            // calling this handler again; that call also puts the cursor at the start, so it is
            // moved to the end afterwards.
            if (m_options.maxLength && text.size() > *m_options.maxLength) {
                text.truncate(*m_options.maxLength);
                const QSignalBlocker block(m_box);
                m_box->setPlainText(text);
                m_box->moveCursor(QTextCursor::End);
            }
            fitHeight();
            Q_EMIT changed(text);
        });
        // Both are watched because a scroll area takes keys itself but mouse events on its
        // viewport.
        m_box->installEventFilter(this);
        m_box->viewport()->installEventFilter(this);
        layout->addWidget(m_box);
    } else {
        m_line = makeLine(this);
        m_line->setText(m_options.text);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setAlignment(m_options.textAlign);
        m_line->setReadOnly(m_options.readOnly);
        // The limit of an amount counts its digits: the line leaves room for the commas.
        if (m_options.maxLength)
            m_line->setMaxLength(m_options.thousands ? *m_options.maxLength + std::max(0, *m_options.maxLength - 1) / 3
                                                     : *m_options.maxLength);
        if (m_options.hidden)
            m_line->setEchoMode(QLineEdit::Password);
        styleEditor(m_line, m_options.textSize, m_options.fontFamily);
        m_last = m_line->text();
        // Every edit, once formatted, reports the whole text.
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString &edited) {
            // What the keyboard does not allow never reaches the text: a refused key leaves
            // the text and the cursor as they were.
            const QString admitted = admittedInput(edited, keyboardType(), m_options.thousands, m_options.maxLength,
                                                   m_options.wholeNumber);
            if (admitted != edited) {
                // Dropped characters pull the cursor back: "12a" with the cursor at 3 becomes "12"
                // with the cursor at 2. The position is worked out before setText(), which sends
                // the cursor to the end.
                const int cursor = std::max(0, m_line->cursorPosition() - int(edited.size() - admitted.size()));
                {
                    const QSignalBlocker block(m_line);
                    m_line->setText(admitted);
                }
                m_line->setCursorPosition(std::min(cursor, int(admitted.size())));
                // An edit that the filter undoes altogether, such as a letter typed into a number,
                // ends here without changed().
                if (admitted == m_last)
                    return;
            }
            applyFormatters(admitted);
            Q_EMIT changed(m_line->text());
        });
        connect(m_line, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_line->text()); });
        connect(m_line, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { m_lastCursor = now; });
        m_line->installEventFilter(this);
        layout->addWidget(m_line);
    }
    applyKeyboardType(editor(), keyboardType());
    if (m_options.hidden)
        editor()->setInputMethodHints(editor()->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setEnabled(m_options.enabled.value_or(true));
    // A click on the field's margins, outside the editor itself, still types into it.
    // Set before the proxy, which would otherwise take this policy as its own.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(editor());
    // Comes last, since the height follows from the editor's font and text, both set above.
    fitHeight();
}

bool AppTextField::event(QEvent *event)
{
    if (isThemeChange(event))
        styleEditor(editor(), m_options.textSize, m_options.fontFamily);
    return QWidget::event(event);
}

QWidget *AppTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_box);
}

// A keyboard named in the options wins; otherwise the line count decides, and a maxLines of 0
// counts as multi-line.
KeyboardType AppTextField::keyboardType() const
{
    if (m_options.keyboard)
        return *m_options.keyboard;
    return m_options.maxLines == 1 ? KeyboardType::text : KeyboardType::multiline;
}

QString AppTextField::text() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    if (m_line) {
        m_line->setText(text);
        // The next edit is compared with and formatted against m_last, so a text set by code is
        // recorded here; setText() does not emit textEdited, whose handler would otherwise do it.
        m_last = text;
    } else {
        m_box->setPlainText(text);
    }
}

void AppTextField::selectAll()
{
    if (m_line)
        m_line->selectAll();
    else
        m_box->selectAll();
}

void AppTextField::setError(bool error)
{
    m_options.error = error;
    update();
}

QColor AppTextField::fillColor() const
{
    return AppPalette::tint();
}

QColor AppTextField::borderColor() const
{
    // An error outranks focus, so the outline stays red while the user types, until
    // setError(false).
    if (m_options.error)
        return kErrorRed;
    return editor()->hasFocus() ? MaterialSwatch::blue.primary() : AppPalette::tint();
}

// Runs the admitted text through the formatters in order. Each one gets the same old value, while
// its new value is the result of the one before. The last result goes into the line and becomes
// the old value of the next edit.
void AppTextField::applyFormatters(const QString &edited)
{
    QList<InputFormatter> formatters = m_options.formatters;
    if (m_options.thousands) {
        // Grouping replaces the caller's formatters instead of joining them.
        formatters.clear();
        formatters.append([](const EditValue &o, const EditValue &n) { return ThousandsInputFormatter().edit(o, n); });
    }
    if (formatters.isEmpty()) {
        m_last = edited;
        return;
    }
    const int cursor = m_line->cursorPosition();
    EditValue value{edited, cursor, cursor, -1, -1};
    const EditValue old{m_last, m_lastCursor, m_lastCursor, -1, -1};
    for (const auto &format : formatters)
        value = format(old, value);
    if (value.text != edited) {
        const QSignalBlocker block(m_line);
        m_line->setText(value.text);
    }
    // With a negative extent from the formatters, the cursor goes to the end of the text.
    m_line->setCursorPosition(value.selectionExtent < 0 ? static_cast<int>(value.text.size()) : value.selectionExtent);
    m_last = value.text;
}

// Counts wrapped lines, not paragraphs, and holds the count within the limits: with minLines 2 and
// maxLines 5, one line gives 2 and seven give 5. A paragraph not laid out yet counts as one line.
// The upper bound is never below the lower, as std::clamp requires, even with maxLines 0.
int AppTextField::shownLines() const
{
    if (m_line)
        return 1;
    int lines = 0;
    for (auto block = m_box->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, m_options.minLines, std::max(m_options.minLines, m_options.maxLines));
}

// Adds inner room to the shown lines, then 16 for the layout's margins of 8 above and below. With
// a line spacing of 24, one line gives 24 + 6 + 16 = 46, raised to 50, while a box of three lines
// gives 72 + 8 + 16 = 96.
void AppTextField::fitHeight()
{
    const double line = QFontMetricsF(editor()->font()).lineSpacing();
    const int lines = shownLines();
    const int inner = static_cast<int>(std::ceil(line * lines)) + (m_box ? 8 : 6);
    setFixedHeight(std::max(inner + 16, m_box ? 0 : 50));
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    // The outline is painted by this widget but the focus goes to the editor, so the editor's
    // focus events have to trigger the repaint.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_line || (m_box && watched == m_box->viewport())))
        Q_EMIT tapped();
    if (event->type() == QEvent::KeyPress && m_box && watched == m_box) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return submits a box once its paragraphs reach maxLines, and is swallowed so that no
        // line is added. With maxLines 3, three paragraphs submit, but one paragraph wrapped over
        // three lines still takes the break. With maxLines 0, Return keeps adding lines.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && shownLines() >= m_options.maxLines &&
            m_options.maxLines > 0 && m_box->document()->blockCount() >= m_options.maxLines) {
            Q_EMIT submitted(text());
            return true;
        }
    }
    // A new width wraps the text differently, so the line count, and with it the height, is worked
    // out again.
    if (event->type() == QEvent::Resize && m_box)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps a one-pixel outline inside the widget. The radius is capped at
    // half the box's height: 40 asked of a field 50 high gives 24.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(m_options.cornerRadius, box.height() / 2);
    painter.setBrush(fillColor());
    painter.setPen(QPen(borderColor(), editor()->hasFocus() || m_options.error ? 1.5 : 1));
    painter.drawRoundedRect(box, radius, radius);
}

// LabeledTextField

LabeledTextField::LabeledTextField(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_options.padding.left() + 12, m_options.padding.top() + 5,
                              m_options.padding.right() + 12, m_options.padding.bottom() + 8);
    outer->setSpacing(2);
    m_label = centeredAppText(PaletteSlot::accentText, m_options.label, [&] {
        AppTextOptions o;
        o.size = m_options.labelSize;
        o.maxLines = 1;
        o.overflow = TextOverflow::ellipsis;
        return o;
    }());
    m_label->setParent(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(m_label);
    QWidget *field = nullptr;
    if (m_options.maxLines != 1) {
        m_box = makeBox(this);
        m_box->setPlainText(m_options.text);
        auto option = m_box->document()->defaultTextOption();
        option.setAlignment(Qt::AlignCenter);
        option.setTextDirection(m_options.textDirection);
        m_box->document()->setDefaultTextOption(option);
        // The font is measured directly, since styleEditor() gives it to the box further down. The
        // height is fixed once, at the lesser of maxLines and 3 but not below minLines: maxLines 5
        // gives 3 lines, as does 0, and minLines 4 gives 4.
        const double line = QFontMetricsF(appFont(m_options.textSize)).lineSpacing();
        m_box->setFixedHeight(static_cast<int>(std::ceil(line * std::max(m_options.minLines, std::min(3, m_options.maxLines < 1 ? 3 : m_options.maxLines)))) + 8);
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT changed(m_box->toPlainText()); });
        field = m_box;
    } else {
        m_line = makeLine(this);
        m_line->setText(m_options.text);
        m_line->setAlignment(Qt::AlignCenter);
        connect(m_line, &QLineEdit::textChanged, this, &LabeledTextField::changed);
        field = m_line;
    }
    field->setLayoutDirection(m_options.textDirection);
    styleEditor(field, m_options.textSize, {});
    applyKeyboardType(field, m_options.keyboard.value_or(m_options.maxLines == 1 ? KeyboardType::text
                                                                                   : KeyboardType::multiline));
    field->installEventFilter(this);
    outer->addWidget(field);
    setFocusProxy(field);
}

bool LabeledTextField::event(QEvent *event)
{
    if (isThemeChange(event))
        styleEditor(editor(), m_options.textSize, {});
    return QWidget::event(event);
}

QWidget *LabeledTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_box);
}

QString LabeledTextField::text() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void LabeledTextField::setText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_box->setPlainText(text);
}

QColor LabeledTextField::fillColor() const
{
    return m_options.tinted ? AppPalette::tint() : AppPalette::tintMuted();
}

QColor LabeledTextField::borderColor() const
{
    // Tested first, so a disabled field keeps the muted outline whatever its focus.
    if (!isEnabled())
        return AppPalette::tintMuted();
    return editor()->hasFocus() ? MaterialSwatch::blue.primary() : AppPalette::tint();
}

bool LabeledTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && event->type() == QEvent::FocusIn) {
        update();
        Q_EMIT focused();
    } else if (watched == editor() && event->type() == QEvent::FocusOut) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void LabeledTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void LabeledTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The padding lies outside the drawn box, while the layout adds 12 at each side within it:
    // with a left padding of 10, the box starts at 10.5 and the editor at 22.
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(m_options.padding)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fillColor());
    painter.setPen(QPen(borderColor(), editor()->hasFocus() ? 1.5 : 1));
    painter.drawRoundedRect(box, 12, 12);
}

} // namespace dv
