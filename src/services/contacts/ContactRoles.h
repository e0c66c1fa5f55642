#pragma once

#include "common/state/AppEnums.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace dv {

// The role of a code; unknown for any code but the six.
ContactType contactTypeOf(qint64 code);

// One role column of the list page and sheet of the workbook.
struct PhoneBookColumn {
    qint64 code;
    QStringView title;
};

// In the order the list page's columns and the workbook's sheets stand.
inline constexpr std::array<PhoneBookColumn, 6> kPhoneBookColumns{{
    {1, u"فروشندگان"},
    {2, u"موجرین"},
    {6, u"مستاجران"},
    {5, u"خریداران"},
    {17, u"نگهبانان"},
    {18, u"متفرقه"},
}};

// The role code of a column; 0 outside the six.
qint64 columnRoleCode(int columnIndex);
// The column of a role code; -1 for a code without one.
int columnOfRole(qint64 code);

// The stored roles a column lists: a seller also through its partnership and pre-sale
// offers (and their archived codes, should one be stored), a buyer through their
// requests; every other code only itself.
QStringList roleGroupOf(qint64 code);

// The label of a role code given as text ("2" → "موجر"); the empty text for other,
// unknown, absent or unreadable codes.
QString contactRoleLabel(const std::optional<QString> &code);

} // namespace dv
