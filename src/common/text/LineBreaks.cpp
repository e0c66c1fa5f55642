/*
 * Brings line breaks typed into a text box to their stored form and reads them back in it.
 * keepStoredLineBreaks runs lineBreakEditAt on each change and puts the result into the box
 * without carriage returns, which textWithStoredLineBreaks adds again on reading.
 */
#include "LineBreaks.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QPlainTextEdit>

#include <algorithm>

namespace dv {

QString withStoredLineBreaks(const QString &text)
{
    static const QRegularExpression bareLineFeed(QStringLiteral("(?<!\\r)\\n"));
    QString result = text;
    result.replace(bareLineFeed, QStringLiteral("\r\n"));
    // QString::replace scans on after each replacement, so matches never overlap.
    result.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n \r\n"));
    return result;
}

std::optional<LineBreakEdit> lineBreakEditAt(const QString &text, int cursor)
{
    if (text.isEmpty() || cursor <= 0 || cursor > text.size() || text.at(cursor - 1) != u'\n')
        return std::nullopt;
    qDebug().noquote() << "Enter key pressed!";
    if (!text.contains(u'\n'))
        return std::nullopt;
    QString result = withStoredLineBreaks(text);
    if (result == text)
        return std::nullopt;
    const int growth = int(result.size() - text.size());
    return LineBreakEdit{std::move(result), cursor + growth};
}

namespace {
QString inBoxTerms(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

void keepStoredLineBreaks(QPlainTextEdit &box)
{
    QObject::connect(&box, &QPlainTextEdit::textChanged, &box, [target = &box] {
        const QString shown = target->toPlainText();
        const int cursor = target->textCursor().position();
        const auto edit = lineBreakEditAt(shown, cursor);
        if (!edit)
            return;
        // The box holds no carriage returns: only the blanks are new to it.
        const QString next = inBoxTerms(edit->text);
        if (next == shown)
            return;
        // This emits textChanged again before it returns. The cursor then stands at the start, so
        // the inner call finds no line feed before it and ends there.
        target->setPlainText(next);
        QTextCursor moved = target->textCursor();
        // The cursor in the edit counts carriage returns, so it is worked out anew from the box's
        // text: "a\n\n" with the cursor at 3 becomes "a\n \n", one longer, and the cursor goes to
        // 4.
        moved.setPosition(std::clamp(cursor + int(next.size() - shown.size()), 0, int(next.size())));
        target->setTextCursor(moved);
    });
}

QString textWithStoredLineBreaks(const QPlainTextEdit &box)
{
    static const QRegularExpression bareLineFeed(QStringLiteral("(?<!\\r)\\n"));
    return box.toPlainText().replace(bareLineFeed, QStringLiteral("\r\n"));
}

} // namespace dv
