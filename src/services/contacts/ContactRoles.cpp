/*
 * Maps role codes to types, phone book columns, stored role groups and labels. Codes that are not
 * known end in a fixed fallback (unknown, 0, -1 or the empty text) rather than an error, so
 * callers can pass on stored values unchecked.
 */
#include "services/contacts/ContactRoles.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

ContactType contactTypeOf(qint64 code)
{
    // 1000 is the code of unknown itself, not a role.
    if (code == enumCode(ContactType::unknown) || code < 0 || code > 1000)
        return ContactType::unknown;
    // The range test has to come before this narrowing: 4294967297 would otherwise become 1 as an
    // int and pass for a real role.
    return enumFromCodeIfListed<ContactType>(int(code)).value_or(ContactType::unknown);
}

qint64 columnRoleCode(int columnIndex)
{
    if (columnIndex < 0 || columnIndex >= int(kPhoneBookColumns.size()))
        return 0;
    return kPhoneBookColumns[size_t(columnIndex)].code;
}

// Column positions do not follow the codes: code 5 stands at index 3, after code 6 at index 2.
int columnOfRole(qint64 code)
{
    for (size_t i = 0; i < kPhoneBookColumns.size(); ++i) {
        if (kPhoneBookColumns[i].code == code)
            return int(i);
    }
    return -1;
}

QStringList roleGroupOf(qint64 code)
{
    // The codes are given as texts because contacts store their roles as texts. Code 18 falls to
    // the default and gives just "18".
    switch (code) {
    case 1: return {u"1"_s, u"3"_s, u"4"_s, u"9"_s, u"11"_s, u"12"_s};
    case 5: return {u"5"_s, u"7"_s, u"8"_s, u"13"_s, u"15"_s, u"16"_s};
    default: return {QString::number(code)};
    }
}

QString contactRoleLabel(const std::optional<QString> &code)
{
    bool read = false;
    // An absent code leaves read false, and so does a text such as "abc"; both go on as 0, which
    // has no label.
    const qint64 value = code ? code->toLongLong(&read) : 0;
    switch (contactTypeOf(read ? value : 0)) {
    case ContactType::owner: return u"فروشنده"_s;
    case ContactType::landlord: return u"موجر"_s;
    case ContactType::tenant: return u"مستاجر"_s;
    case ContactType::buyer: return u"خریدار"_s;
    case ContactType::guard: return u"نگهبان"_s;
    case ContactType::other:
    case ContactType::unknown: return QString();
    }
    return QString();
}

} // namespace dv
