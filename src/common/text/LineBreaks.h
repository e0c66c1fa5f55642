#pragma once

#include <QtCore/QString>

#include <optional>

class QPlainTextEdit;

namespace dv {

// How threads and notes store line breaks: every line feed that does not follow a
// carriage return becomes CRLF, then each "\r\n\r\n" becomes "\r\n \r\n" (a blank
// keeps an empty line; matches do not overlap, so of three breaks in a row only the
// first pair gets one).
QString withStoredLineBreaks(const QString &text);

struct LineBreakEdit {
    QString text;
    int cursor = 0;
    bool operator==(const LineBreakEdit &) const = default;
};

// The rule a multi-line input runs on every change of its text: when a line feed
// stands just before the cursor, the text with stored line breaks and the cursor
// moved on by the growth in length; none when the text stays as it was. It logs
// "Enter key pressed!" whenever a line feed stands before the cursor.
std::optional<LineBreakEdit> lineBreakEditAt(const QString &text, int cursor);

// Runs the rule on a text box after every change of its text. A text box keeps a
// CRLF as one break, so it shows the blanks of empty lines but no carriage
// return; textWithStoredLineBreaks reads its text with them.
void keepStoredLineBreaks(QPlainTextEdit &box);
QString textWithStoredLineBreaks(const QPlainTextEdit &box);

} // namespace dv
