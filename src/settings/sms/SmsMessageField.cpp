/*
 * Keeps a text value in step with a plain-text box whose shown text can differ from it. An edit in
 * the box reaches onShownTextChanged, which derives the new value from the old value, the old
 * shown text and the new shown text, lets the line-break rule rewrite it through show(), and then
 * signals the result. insertAtCursor edits the box and not the value, so it takes the same path.
 * m_value and m_shown must be replaced together, because each edit is read against that pair.
 */
#include "settings/sms/SmsMessageField.h"

#include "common/controls/TextFields.h"
#include "settings/sms/SmsTemplateText.h"

#include <QtCore/QEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace dv {

SmsMessageField::SmsMessageField(const QString &label, const QString &value, bool lineBreakRule, QWidget *parent)
    : QWidget(parent), m_value(value), m_rule(lineBreakRule)
{
    m_field = new LabeledTextField({.minLines = 8, .maxLines = 10, .text = shownTextOf(value), .label = label}, this);
    m_editor = qobject_cast<QPlainTextEdit *>(m_field->editor());
    m_shown = shownTextOf(value);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    // Without a plain-text editor the field still stands, but it keeps its first value: nothing is
    // connected and insertAtCursor returns early.
    if (!m_editor)
        return;
    m_editor->installEventFilter(this);
    // Qt delivers mouse presses to the viewport and focus changes to the editor itself, so both
    // are watched.
    m_editor->viewport()->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &SmsMessageField::onShownTextChanged);
}

qsizetype SmsMessageField::cursor() const
{
    return m_editor ? valueOffsetOf(m_value, m_editor->textCursor().position()) : m_value.size();
}

bool SmsMessageField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        m_hadCursor = true;
    return QWidget::eventFilter(watched, event);
}

void SmsMessageField::insertAtCursor(const QString &text)
{
    if (!m_editor)
        return;
    if (!m_hadCursor) {
        QTextCursor end = m_editor->textCursor();
        end.movePosition(QTextCursor::End);
        m_editor->setTextCursor(end);
        m_hadCursor = true;
    }
    // The box's own insert replaces the selection and leaves the cursor after the text;
    // the change then reaches the value as any typing does.
    m_editor->insertPlainText(text);
}

void SmsMessageField::onShownTextChanged()
{
    if (m_setting)
        return;
    const QString shown = m_editor->toPlainText();
    const QString value = valueAfterShownEdit(m_value, m_shown, shown);
    const qsizetype shownCursor = m_editor->textCursor().position();
    m_value = value;
    m_shown = shown;
    if (m_rule) {
        // The cursor's place in the value: the shown text counts a CR LF once.
        const TextWithCursor ruled = applyLineBreakRule({value, valueOffsetOf(value, shownCursor)});
        if (ruled.text != value)
            show(ruled.text, ruled.cursor);
    }
    Q_EMIT valueChanged(m_value);
}

void SmsMessageField::show(const QString &value, qsizetype cursor)
{
    m_value = value;
    m_shown = shownTextOf(value);
    // setPlainText emits textChanged before it returns; the flag keeps that from being handled as
    // a second edit.
    m_setting = true;
    if (m_editor->toPlainText() != m_shown)
        m_editor->setPlainText(m_shown);
    QTextCursor at = m_editor->textCursor();
    at.setPosition(int(std::min<qsizetype>(shownOffsetOf(value, cursor), m_shown.size())));
    m_editor->setTextCursor(at);
    m_setting = false;
}

} // namespace dv
