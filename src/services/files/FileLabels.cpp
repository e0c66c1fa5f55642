/*
 * Finds the Persian wording for the numeric codes of a file and converts between moments and
 * Jalali years. The names come from tables indexed by code, the amount labels from small tests on
 * the trade code.
 */
#include "services/files/FileLabels.h"

#include "platform/JalaliCalendar.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QDateTime>

#include <array>

namespace dv {

namespace {

// The position is the code less one. A request stands four places after its offer: 2 is "اجاره"
// and 6 is "متقاضی اجاره".
constexpr std::array<const char16_t *, 8> kTradeNames{
    u"فروش",        u"اجاره",        u"مشارکت",        u"پیش فروش",
    u"متقاضی خرید", u"متقاضی اجاره", u"متقاضی مشارکت", u"متقاضی پیش خرید",
};

// The first name belongs to code 50 and the nineteenth to 68. A name inserted in the middle would
// shift the code of those after it, so new ones go at the end.
constexpr qint64 kFirstPropertyType = 50;
constexpr std::array<const char16_t *, 19> kPropertyTypeNames{
    u"آپارتمان", u"ویلا",    u"حیاط دار", u"زمین",     u"دفترکار", u"مغازه",    u"مستغلات",
    u"کلنگی",    u"انبار",   u"هتل",      u"باغ",      u"دامداری", u"مرغداری",  u"کارخانه",
    u"کارگاه",   u"سوله",    u"زیر زمین", u"سالن",     u"سوئیت",
};

// Offer 2 and request 6, then the same two archived: 2 + 8 = 10 and 6 + 8 = 14.
bool isRentCode(qint64 trade) { return trade == 2 || trade == 6 || trade == 10 || trade == 14; }
bool isPartnershipOfferCode(qint64 trade) { return trade == 3 || trade == 11; }
bool isPartnershipRequestCode(qint64 trade) { return trade == 7 || trade == 15; }

} // namespace

QString tradeTypeLabel(std::optional<qint64> tradeType)
{
    if (!tradeType)
        return QString();
    qint64 code = *tradeType;
    QString prefix;
    // Code 10 becomes 2 with the prefix, which gives "بایگانی اجاره"; code 8 is still a live one.
    if (code > 8) {
        code -= 8;
        prefix = QStringLiteral("بایگانی ");
    }
    if (code < 1 || code > qint64(kTradeNames.size()))
        return prefix;
    return prefix + QString::fromUtf16(kTradeNames[std::size_t(code - 1)]);
}

QString propertyTypeNameOfCode(qint64 propertyType)
{
    const qint64 index = propertyType - kFirstPropertyType;
    // Code 49 gives index -1 and code 69 gives 19, both outside the table.
    if (index < 0 || index >= qint64(kPropertyTypeNames.size()))
        return QString();
    return QString::fromUtf16(kPropertyTypeNames[std::size_t(index)]);
}

QString propertyTypeName(const FileViewModel &file) { return propertyTypeNameOfCode(file.file().propertyType); }

QString firstAmountLabelOf(qint64 tradeType)
{
    if (isRentCode(tradeType))
        return QStringLiteral("رهن");
    if (isPartnershipOfferCode(tradeType))
        return QStringLiteral("بلاعوض");
    // A partnership request has a single amount, the second one, so its first label is empty.
    if (isPartnershipRequestCode(tradeType))
        return QString();
    return QStringLiteral("متری");
}

QString secondAmountLabelOf(qint64 tradeType)
{
    if (isRentCode(tradeType))
        return QStringLiteral("اجاره");
    if (isPartnershipOfferCode(tradeType) || isPartnershipRequestCode(tradeType))
        return QStringLiteral("مبلغ");
    return QStringLiteral("کل");
}

int jalaliYearOf(qint64 millisecondsSinceEpoch)
{
    return JalaliCalendar::fromDateTime(QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch)).year;
}

qint64 jalaliYearStartMillis(int jalaliYear)
{
    return JalaliCalendar::startOfDay({jalaliYear, 1, 1}).toMSecsSinceEpoch();
}

} // namespace dv
