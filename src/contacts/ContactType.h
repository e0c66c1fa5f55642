#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <array>
#include <optional>

namespace dv {

// The roles of a phone-book contact: the live trade codes of its files (sale, rent and
// their requests) and the phone book's own guard and other.
enum class ContactType : qint64 {
    owner = 1,
    landlord = 2,
    tenant = 6,
    buyer = 5,
    guard = 17,
    other = 18,
    unknown = 0,
};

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
