#pragma once

#include "common/state/EnumText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <optional>

// Enumerations of the interface kit and the views. Where a value is stored or sent,
// its code travels, never its position.
namespace dv {

// What the Jalali date picker shows.
DV_ENUM(PDatePickerMode, day, year)
// Which unit the time dial and its header are setting.
DV_ENUM(TimePickerMode, hour, minute)
// How a time is entered: on the dial or typed in.
DV_ENUM(PTimePickerEntryMode, dial, dialOnly, input, inputOnly)
// The one mode in which pictures are compressed before upload.
DV_ENUM(CompressMode, LARGE2SMALL)
// What the code search looks up; the search starts on `automatic` ("auto" is a
// keyword here).
DV_ENUM(CodeSearchType, manual, automatic)
// Page kind of the file form.
DV_ENUM(FilePageType, fileCreate, requestCreate, fileEdit, requestEdit, unknown)
// Kind of a file list; it travels by its bare name under "page_type".
DV_ENUM(FileListPageType, filtered, dravonel, match, search, channel, rentDue, unknown)
// Base layer of the map.
DV_ENUM(MapType, normal, satellite)
// Week day of a file's visit hours; the bits add up to a visit's `days`.
DV_ENUM(Day, saturday, sunday, monday, tuesday, wednesday, thursday, friday, unknown)

// Role of a contact; 1, 2, 5 and 6 are the trade codes of what the person does.
DV_ENUM(ContactType, owner, buyer, landlord, tenant, guard, other, unknown)
// Filter kind of a form input; a from-to range is the only one compared.
DV_ENUM(DravonelFilterType, range)
// The kinds of realtime event, each received under its own event name.
DV_ENUM(BroadcastEvent, offline, online, refresh, tokenExpired, kickUser, dravonel, shelves, file, district, hashtag,
        account, note, fileNote, upload, media, contact, chat, channel, task)

// Tables of codes and titles, by position.
constexpr std::array<int, 7> dvEnumCodes(ContactType) { return {1, 5, 2, 6, 17, 18, 1000}; }
constexpr std::array<int, 1> dvEnumCodes(DravonelFilterType) { return {2}; }
constexpr std::array<int, 5> dvEnumCodes(FilePageType) { return {0, 1, 2, 3, 1000}; }
constexpr std::array<int, 2> dvEnumCodes(MapType) { return {0, 2}; }
constexpr std::array<int, 8> dvEnumCodes(Day) { return {2, 4, 8, 16, 32, 64, 128, 1000}; }

constexpr std::array<const char16_t *, 5> dvEnumTitles(FilePageType)
{
    return {u"ثبت فایل ملــکی", u"ثبت فایل متقاضــی", u"ویرایش فایل ملــکی", u"ویرایش فایل متقاضــی", u""};
}
constexpr std::array<const char16_t *, 8> dvEnumTitles(Day)
{
    return {u"شنبه", u"یکشنبه", u"دوشنبه", u"سه شنبه",
            u"چهارشنبه", u"پنجشنبه", u"جمعه", u""};
}
constexpr std::array<const char16_t *, 2> dvEnumTitles(CodeSearchType) { return {u"شناسه فایل", u"کد فایل"}; }

template <class E>
concept CodedEnum = NamedEnum<E> && requires(E e) { dvEnumCodes(e); };
template <class E>
concept TitledEnum = NamedEnum<E> && requires(E e) { dvEnumTitles(e); };

// The stored or transmitted code of a value.
template <CodedEnum E>
constexpr int enumCode(E value)
{
    return dvEnumCodes(E{})[static_cast<std::size_t>(value)];
}

// The value of a code: exactly the listed codes map, the first listed wins; any
// other code is no value.
template <CodedEnum E>
constexpr std::optional<E> enumFromCodeIfListed(int code)
{
    constexpr auto codes = dvEnumCodes(E{});
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The value of a code, `unknown` for every code the table does not list.
template <CodedEnum E>
E enumFromCode(int code)
{
    if (const auto value = enumFromCodeIfListed<E>(code))
        return *value;
    return *enumFromName<E>(u"unknown");
}

// The Persian title of a value.
template <TitledEnum E>
QString enumTitle(E value)
{
    return QString::fromUtf16(dvEnumTitles(E{})[static_cast<std::size_t>(value)]);
}

// The event name under which the realtime channel receives a kind of event, and back;
// an unknown name is no kind.
QString broadcastEventName(BroadcastEvent event);
std::optional<BroadcastEvent> broadcastEventFromName(QStringView name);

// A file list kind read back from its bare name; a missing or unmatched text gives
// `unknown`.
FileListPageType fileListPageTypeFromName(QStringView name);

// The form kind for editing a stored file: offers (trade codes 1 to 4, archived 9 to
// 12) open as `fileEdit`, everything else as `requestEdit`.
FilePageType filePageTypeForTradeCode(int tradeCode);

// The week days whose bits are set in a visit's `days`, in week order.
QList<Day> daysOfBits(int days);
bool isOpenOn(int days, Day day);

} // namespace dv
