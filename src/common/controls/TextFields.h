#pragma once

#include "common/controls/AppSearchField.h"
#include "common/text/NumberTexts.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace dv {

class AppText;

// What a one-line field keeps of an edit, by its keyboard: a number keeps its digits
// (Latin, Persian or Arabic-Indic) and, unless whole, one decimal point (the Persian "٫"
// becomes "."), a phone number its digits, what a keypad offers ("+-()./*#") and blanks,
// a grouped amount (thousands) its digits and commas, at most maxDigits digits; text,
// e-mail and web addresses keep all.
QString admittedInput(const QString &text, KeyboardType keyboard, bool thousands, std::optional<int> maxDigits = {},
                      bool whole = false);

// Turns the old and the new value of a field into the value it shows.
using InputFormatter = std::function<EditValue(const EditValue &oldValue, const EditValue &newValue)>;

// The text field of the forms: filled with the tint, outlined in the tint and
// in blue while focused (red in both with the error flag). One line, or a box
// that grows from the minimum to the maximum lines.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int minLines = 1;
        int maxLines = 1;
        std::optional<int> maxLength;
        bool thousands = false; // regroups the digits while typing
        QString hint;
        std::optional<KeyboardType> keyboard;
        bool wholeNumber = false; // the number keyboard without the decimal point
        std::optional<bool> enabled;
        bool hidden = false;
        bool readOnly = false;
        double textSize = 18;
        QList<InputFormatter> formatters;
        double cornerRadius = 10;
        Qt::Alignment textAlign = Qt::AlignCenter;
        QString text; // the controller's text at the start
        QString fontFamily;
        bool error = false;
    };
    explicit AppTextField(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void selectAll();
    bool isMultiLine() const { return m_options.maxLines != 1; }
    KeyboardType keyboardType() const;
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_box; }
    void setError(bool error);
    QColor borderColor() const;
    QColor fillColor() const;
    int shownLines() const;

Q_SIGNALS:
    // The user edited the text (after the formatters); the whole text.
    void changed(const QString &text);
    // The user submitted the field (Return on one line, or in a full box).
    void submitted(const QString &text);
    // The user tapped the text.
    void tapped();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFormatters(const QString &edited);
    void fitHeight();

    Options m_options;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_box = nullptr;
    QString m_last;
    int m_lastCursor = 0;
};

// A text field with its label floating over the text, inside the box.
class LabeledTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int minLines = 1;
        int maxLines = 1;
        QMargins padding;
        QString text;
        QString label;
        std::optional<KeyboardType> keyboard;
        bool tinted = true;
        double textSize = 18;
        double labelSize = 16;
        Qt::LayoutDirection textDirection = Qt::RightToLeft;
    };
    explicit LabeledTextField(Options options, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    QWidget *editor() const;
    AppText *labelText() const { return m_label; }
    QColor fillColor() const;
    QColor borderColor() const;

Q_SIGNALS:
    // The text changed, typed or set.
    void changed(const QString &text);
    // The field took the keyboard focus.
    void focused();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Options m_options;
    AppText *m_label;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_box = nullptr;
};

} // namespace dv
