/*
 * Converts template texts between three forms: placeholders as keys or as labels, line breaks as
 * stored or as shown, and offsets in either text. An edit in the field runs through
 * valueAfterShownEdit, which maps the changed run back with valueOffsetOf, so the untouched line
 * breaks of the value keep their form. The functions share no state.
 */
#include "settings/sms/SmsTemplateText.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace dv {

namespace {

QString bracketed(QStringView word)
{
    // The brackets are part of what is searched, so the same word in running text is left alone.
    return u'[' + word.toString() + u']';
}

} // namespace

QString placeholdersToLabels(QString text)
{
    for (const SmsPlaceholder &row : kSmsPlaceholders)
        text.replace(bracketed(row.key), bracketed(row.label));
    return text;
}

QString labelsToPlaceholders(QString text)
{
    for (const SmsPlaceholder &row : kSmsPlaceholders)
        text.replace(bracketed(row.label), bracketed(row.key));
    return text;
}

TextWithCursor applyLineBreakRule(const TextWithCursor &value)
{
    const QString &text = value.text;
    const qsizetype cursor = std::clamp<qsizetype>(value.cursor, 0, text.size());
    if (cursor == 0 || text[cursor - 1] != u'\n')
        return {text, cursor};
    qDebug().noquote() << "Enter key pressed!";

    QString paired;
    paired.reserve(text.size() + 8);
    // Cursor position in the paired text: "a", LF with the cursor at 2 becomes "a", CR, LF with
    // the cursor at 3.
    qsizetype grown = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            paired += u'\r';
            // Only what lands before the cursor moves it: a bare line feed further on
            // (from a text the server sent) must not push the cursor past the typed one.
            if (i < cursor)
                ++grown;
        }
        paired += text[i];
    }

    static const QString kEmptyLine = QStringLiteral("\r\n\r\n");
    QString spaced;
    spaced.reserve(paired.size() + 8);
    qsizetype finalCursor = grown;
    for (qsizetype i = 0; i < paired.size();) {
        if (QStringView(paired).mid(i).startsWith(kEmptyLine)) {
            spaced += QStringLiteral("\r\n \r\n");
            // The space lands at i + 2 of the paired text, so it moves only a cursor beyond that
            // place. The test uses grown, not finalCursor, because i counts in the paired text.
            // For "a", CR LF, CR LF with grown 5, the match is at 1, 3 is below 5, and the cursor
            // ends at 6.
            if (i + 2 < grown)
                ++finalCursor;
            i += kEmptyLine.size();
            continue;
        }
        spaced += paired[i];
        ++i;
    }
    return {spaced, finalCursor};
}

QString shownTextOf(const QString &value)
{
    QString shown = value;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

qsizetype valueOffsetOf(const QString &value, qsizetype shownOffset)
{
    qsizetype shown = 0;
    qsizetype i = 0;
    while (i < value.size() && shown < shownOffset) {
        // A CR LF is stepped over whole, so the result never falls between the two: in "a", CR,
        // LF, "b" the shown offset 2 gives 3. An offset past the end gives the value's size.
        i += (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ? 2 : 1;
        ++shown;
    }
    return i;
}

qsizetype shownOffsetOf(const QString &value, qsizetype valueOffset)
{
    qsizetype shown = 0;
    for (qsizetype i = 0; i < value.size() && i < valueOffset;) {
        i += (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ? 2 : 1;
        ++shown;
    }
    return shown;
}

QString valueAfterShownEdit(const QString &value, const QString &before, const QString &after)
{
    qsizetype start = 0;
    const qsizetype common = std::min(before.size(), after.size());
    while (start < common && before[start] == after[start])
        ++start;
    qsizetype tail = 0;
    // The tail stops where the common start ended, so the two can't overlap when characters
    // repeat: from "aa" to "aaa" start is 2, tail 0, and one "a" is inserted.
    while (tail < common - start && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // `before` must be the shown text of this value, or the offsets land elsewhere. From "a", LF,
    // "b" to "a", LF, "xb" start is 2 and tail 1; both ends map to 3, and "x" goes in after the CR
    // LF.
    const qsizetype from = valueOffsetOf(value, start);
    const qsizetype to = valueOffsetOf(value, before.size() - tail);
    return value.left(from) + after.mid(start, after.size() - tail - start) + value.mid(to);
}

} // namespace dv
