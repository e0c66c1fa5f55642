#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace dv {

// The texts of a row of one-character boxes. Made with a box count and a text that is
// written one character per box from the first; what does not fit is dropped.
class VerifyCodeInput : public QObject {
    Q_OBJECT
public:
    VerifyCodeInput(int count, const QString &text = {}, QObject *parent = nullptr);

    int count() const { return int(m_texts.size()); }
    QString text(int box) const { return m_texts.at(size_t(box)); }
    void setText(int box, const QString &text);
    // Every box's text joined in order; empty boxes add nothing.
    QString code() const;

Q_SIGNALS:
    void textChanged(int box, const QString &text);

private:
    std::vector<QString> m_texts;
};

// What a paste into a code row gives: "09" and the last nine characters for a mobile
// number (with or without 0 or +98), a six-character number as it is, else nothing.
std::optional<QString> codeFromClipboardText(const QString &text);

// One box of a CodeBoxRow: one character, selected whole when the box gains the focus.
class CodeBox : public QLineEdit {
    Q_OBJECT
public:
    CodeBox(bool readOnly, bool obscured, QWidget *parent = nullptr);

    // A red border while a wrong code is shown.
    void setErrorShown(bool shown);
    bool isErrorShown() const { return m_error; }

Q_SIGNALS:
    void backspacePressed();
    void enterPressed();
    void pasteRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void restyle();
    bool m_error = false;
};

// A left-to-right row of one-character boxes over a VerifyCodeInput, whatever the
// page's direction: typing walks the focus forward, Backspace walks it back (never
// into the read-only first boxes), and the last box reports completion and Enter.
class CodeBoxRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int readOnlyCount = 0;
        bool obscured = false;
        int boxWidth = 44;
        int boxHeight = 52;
    };

    CodeBoxRow(VerifyCodeInput *input, Options options, QWidget *parent = nullptr);

    VerifyCodeInput *input() const { return m_input; }
    CodeBox *box(int index) const { return m_boxes.at(size_t(index)); }
    int boxCount() const { return int(m_boxes.size()); }
    // The first box the user may edit.
    void focusFirstEditable();
    // The paste handler: reads the clipboard and reports a recognised value.
    void pasteFromClipboard();
    // Every box's border red, or back to its ground.
    void setErrorShown(bool shown);

    QSize sizeHint() const override;

Q_SIGNALS:
    // Enter in the last box.
    void submitted();
    // A character typed into the last box.
    void completed();
    // A mobile number or a code taken from the clipboard.
    void pasted(const QString &value);

private:
    VerifyCodeInput *m_input;
    Options m_options;
    std::vector<CodeBox *> m_boxes;
};

} // namespace dv
