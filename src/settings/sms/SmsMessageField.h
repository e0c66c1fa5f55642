#pragma once

#include <QtWidgets/QWidget>

class QPlainTextEdit;

namespace dv {

class LabeledTextField;

// The multi-line text field of the template dialogs. It keeps the text's value itself,
// as the box shows a CR LF as one line break and would lose the CR; with the line-break
// rule on (the edit dialog) every change runs the rule over that value.
class SmsMessageField : public QWidget {
    Q_OBJECT
public:
    SmsMessageField(const QString &label, const QString &value, bool lineBreakRule, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    qsizetype cursor() const;
    QPlainTextEdit *editor() const { return m_editor; }
    LabeledTextField *field() const { return m_field; }
    // Puts the text in place of the selection (at the cursor without one). A field that
    // never held a cursor (never focused) takes it at the end of its text.
    void insertAtCursor(const QString &text);

Q_SIGNALS:
    void valueChanged(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onShownTextChanged();
    void show(const QString &value, qsizetype cursor);

    LabeledTextField *m_field;
    QPlainTextEdit *m_editor = nullptr;
    QString m_value;
    QString m_shown;
    bool m_rule;
    bool m_hadCursor = false;
    bool m_setting = false;
};

} // namespace dv
