#pragma once

#include <QtCore/QStringView>

// The fixed texts of a file's share text, blanks included: messengers and the channel
// relay show them as they are.
namespace dv::sharelabels {

inline constexpr QStringView kCodeTag = u"#کد_فایل_";
inline constexpr QStringView kManualCodeTag = u"#شناسه_فایل_";
inline constexpr QStringView kDate = u"تاریخ:";
inline constexpr QStringView kCardSeparator = u" : ";
inline constexpr QStringView kLoan = u"مبلغ وام : ";
inline constexpr QStringView kAmount = u"مبلغ ";
inline constexpr QStringView kAmountColon = u" :";
inline constexpr QStringView kToman = u" تومان";
inline constexpr QStringView kAgent = u"کارشناس : ";
inline constexpr QStringView kMobile = u"تلفن همراه : ";
inline constexpr QStringView kPhone = u"تلفن ثابت : ";
inline constexpr QStringView kEmail = u"آدرس ایمیل : ";
inline constexpr QStringView kSite = u"آدرس وبسایت : ";
inline constexpr QStringView kTelegram = u"تلگرام : ";
inline constexpr QStringView kInstagram = u"اینستاگرام : ";
inline constexpr QStringView kOfficeAddress = u"آدرس دفتر : ";

} // namespace dv::sharelabels
