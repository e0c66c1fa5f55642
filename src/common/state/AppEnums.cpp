/*
 * Translates between enumeration values and the forms they take elsewhere: event names, file list
 * names, trade codes and day bits. Event names come from one table indexed by the value's
 * position, so both directions agree. Unmatched text gives no value for events and `unknown` for
 * file lists.
 */
#include "common/state/AppEnums.h"

#include "store/entities/TradeTypes.h"

namespace dv {

namespace {
constexpr std::array<const char16_t *, 19> kBroadcastEventNames{
    u"offline_event",   u"online_event",   u"refresh_event",     u"token_expired_event", u"kick_user",
    u"dravonel_notify", u"shelf_notify",   u"property_notify",   u"district_notify",     u"hashtag_notify",
    u"account_notify",  u"note_notify",    u"activity_notify",   u"upload_notify",       u"media_link_notify",
    u"contact_notify",  u"message_notify", u"channel_notify",    u"task_notify",
};
// Only the count is checked here; each name must also stand at its value's position in the
// enumeration.
static_assert(kBroadcastEventNames.size() == enumCount<BroadcastEvent>());
} // namespace

QString broadcastEventName(BroadcastEvent event)
{
    return QString::fromUtf16(kBroadcastEventNames[static_cast<std::size_t>(event)]);
}

std::optional<BroadcastEvent> broadcastEventFromName(QStringView name)
{
    for (std::size_t i = 0; i < kBroadcastEventNames.size(); ++i) {
        if (name == QStringView(kBroadcastEventNames[i]))
            return static_cast<BroadcastEvent>(i);
    }
    return std::nullopt;
}

FileListPageType fileListPageTypeFromName(QStringView name)
{
    return enumFromName<FileListPageType>(name).value_or(FileListPageType::unknown);
}

FilePageType filePageTypeForTradeCode(int tradeCode)
{
    return isOfferTrade(tradeCode) ? FilePageType::fileEdit : FilePageType::requestEdit;
}

QList<Day> daysOfBits(int days)
{
    QList<Day> open;
    for (std::size_t i = 0; i < enumCount<Day>(); ++i) {
        const auto day = static_cast<Day>(i);
        if (day != Day::unknown && isOpenOn(days, day))
            open.append(day);
    }
    return open;
}

bool isOpenOn(int days, Day day)
{
    // The code of `unknown` is 1000, which sets several bits at once and is no single day.
    if (day == Day::unknown)
        return false;
    const int bit = enumCode(day);
    // With days = 10, saturday (2) and monday (8) pass, while sunday (4) gives 0.
    return (days & bit) == bit;
}

} // namespace dv
