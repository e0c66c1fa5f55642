#pragma once

#include <QtCore/QString>

#include <array>

namespace dv {

// A placeholder of a template's text: stored as "[key]", shown to the agent as "[label]".
// What it stands for is filled in by the server when it sends; the device never does.
struct SmsPlaceholder {
    QStringView key;
    QStringView label;
};
inline constexpr std::array<SmsPlaceholder, 8> kSmsPlaceholders{{
    {u"gender", u"آقا/خانم"},
    {u"ownerName", u"نام مالک"},
    {u"tradeName", u"نوع معامله"},
    {u"realEstateName", u"نام املاک"},
    {u"fileCode", u"کدفایل"},
    {u"agentName", u"نام مشاور"},
    {u"agentPhone", u"شماره همراه مشاور"},
    {u"officeAddress", u"آدرس دفتر املاک"},
}};

// Row by row in the table's order, every "[key]" becomes "[label]", and back.
QString placeholdersToLabels(QString text);
QString labelsToPlaceholders(QString text);

// A text field's value with its cursor.
struct TextWithCursor {
    QString text;
    qsizetype cursor = 0;
    bool operator==(const TextWithCursor &) const = default;
};

// The edit dialog's rule after every change: when the character before the cursor is a
// line feed, every line feed that does not follow a carriage return gets one, and every
// empty line gets one space (CR LF CR LF becomes CR LF, space, CR LF). The cursor moves
// by what was put in before it. Anything else comes back as it went in.
TextWithCursor applyLineBreakRule(const TextWithCursor &value);

// The text field shows a CR LF as one line break: the shown text of a value, and the
// value's offset of a shown offset (a CR LF counts once).
QString shownTextOf(const QString &value);
qsizetype valueOffsetOf(const QString &value, qsizetype shownOffset);
qsizetype shownOffsetOf(const QString &value, qsizetype valueOffset);
// The value after the shown text changed from `before` to `after`: the changed run
// (found by their common start and end) replaces the same run of the value.
QString valueAfterShownEdit(const QString &value, const QString &before, const QString &after);

} // namespace dv
