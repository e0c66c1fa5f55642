/*
 * Computes the activity report: how many files were registered or archived in a span of time, in
 * total and per property type. Requests for a quick range or a date only publish a status for the
 * view to act on. The matching choice comes back as another event and goes through recompute,
 * which counts against the local store and publishes one finished state with the status back to
 * normal. Switching the report kind recounts only the rows.
 */
#include "agency/ActivityReportBloc.h"

#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "common/text/NumberTexts.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileLocalSource.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "services/files/FileListArgs.h"

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A date moved by whole months or years, a day past the month's end rolling into the next.
QDate rolledDate(int year, int month, int day)
{
    // Months below 1 borrow from the year: February minus three is month -1, which becomes 11 of
    // the year before. Adding the days to the first of the month does the rolling: 31 May 2024
    // minus three months is 1 February plus 30 days, so 2 March 2024.
    while (month < 1) {
        month += 12;
        --year;
    }
    return QDate(year, month, 1).addDays(day - 1);
}

qint64 localMillis(const QDate &date, const QTime &time)
{
    // The date and time are read in the computer's own time zone, so day limits follow the user's
    // local day.
    return QDateTime(date, time).toMSecsSinceEpoch();
}

// Takes the user id out of the route's JSON query. Text that is not valid JSON, is no object or
// has no "user_id" gives no id at all, which is different from the 0 for an id that cannot be
// read.
std::optional<qint64> reportUserIdOf(const QString &query)
{
    try {
        const QByteArray utf8 = query.toUtf8();
        const json::value value = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        if (!value.is_object())
            return std::nullopt;
        const json::value *id = value.get_object().if_contains("user_id");
        if (!id)
            return std::nullopt;
        // A user id that does not read names nobody.
        return integerOf(*id).value_or(0);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool restrictedToAgent(const std::optional<User> &user)
{
    return user && user->userType == UserType::agent;
}

} // namespace

ActivityReportBloc::ActivityReportBloc(ApiSession &session, LocalStore &hub, Clock clock, QObject *parent)
    : Bloc(ActivityReportState{}, u"report"_s, parent)
    , m_session(session)
    , m_hub(hub)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    on(&ActivityReportBloc::onRequested);
    on(&ActivityReportBloc::onQuickRequested);
    on(&ActivityReportBloc::onQuickChosen);
    on(&ActivityReportBloc::onStartRequested);
    on(&ActivityReportBloc::onStartPicked);
    on(&ActivityReportBloc::onEndRequested);
    on(&ActivityReportBloc::onEndPicked);
    on(&ActivityReportBloc::onKindChosen);
}

void ActivityReportBloc::handlerFailed(const std::exception_ptr &error)
{
    // The base class deals with the failure first, then the user gets a general error message.
    BlocBase::handlerFailed(error);
    showToast(QStringLiteral("خطایی رخ داده است (کد 102)"), true);
}

const QStringList &ActivityReportBloc::quickRangeLabels()
{
    // The order is shared with the switch in quickRangeStart: an index must mean the same span in
    // both places.
    static const QStringList labels{u"7 روز گذشته"_s, u"30 روز گذشته"_s, u"3 ماه گذشته"_s, u"6 ماه گذشته"_s, u"یکسال"_s};
    return labels;
}

QString ActivityReportBloc::quickRangeLabel(int index)
{
    // Any index outside the list, such as the -1 set after a date is picked by hand, gives the
    // general "quick choice" text.
    if (index >= 0 && index < quickRangeLabels().size())
        return quickRangeLabels()[index];
    return u"انتخاب سریع"_s;
}

qint64 ActivityReportBloc::quickRangeStart(int index, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    QDate start;
    switch (index) {
    case 0: start = today.addDays(-7); break;
    case 1: start = today.addDays(-30); break;
    // QDate::addMonths keeps to the month's end; the report rolls over instead.
    case 2: start = rolledDate(today.year(), today.month() - 3, today.day()); break;
    case 3: start = rolledDate(today.year(), today.month() - 6, today.day()); break;
    case 4: start = rolledDate(today.year() - 1, today.month(), today.day()); break;
    // An unknown index starts the range at the present moment, without moving to midnight.
    default: return now.toMSecsSinceEpoch();
    }
    return localMillis(start, QTime(0, 0));
}

qint64 ActivityReportBloc::startOfPickedDay(qint64 millis)
{
    const QDateTime picked = QDateTime::fromMSecsSinceEpoch(millis);
    // Only the milliseconds of the picked time survive: 14:20:05.123 becomes 00:00:00.123 here and
    // 23:59:59.123 in endOfPickedDay.
    return localMillis(picked.date(), QTime(0, 0, 0, picked.time().msec()));
}

qint64 ActivityReportBloc::endOfPickedDay(qint64 millis)
{
    const QDateTime picked = QDateTime::fromMSecsSinceEpoch(millis);
    return localMillis(picked.date(), QTime(23, 59, 59, picked.time().msec()));
}

// Builds the filters common to all counts: the date span and an inclusive-looking pair of
// trade_ref limits passed as text. An agent's counts are also narrowed to that agent's id; other
// users, or none, add no such filter.
std::vector<FilterCriterion> ActivityReportBloc::criteria(qint64 start, qint64 end, const QString &tradeFrom,
                                                          const QString &tradeTo, const std::optional<User> &user)
{
    std::vector<FilterCriterion> list{FilterCriterion::make(u"date"_s, QString::number(start), QString::number(end)),
                                      FilterCriterion::make(u"trade_ref"_s, tradeFrom, tradeTo)};
    if (restrictedToAgent(user))
        list.push_back(FilterCriterion::make(u"agent_id"_s, QString::number(user->id)));
    return list;
}

quint64 ActivityReportBloc::count(const std::vector<FilterCriterion> &criteria,
                                  std::optional<qint64> propertyType) const
{
    return FileLocalSource(m_hub).countFilesMatching(criteria, std::nullopt, propertyType);
}

// Gives one row per property type, with listings and requests counted apart. For kind 1 they use
// trade_ref 9 to 12 and 13 to 16, for any other kind 1 to 4 and 5 to 8; together these are the
// same spans that the totals in recompute use.
std::vector<ActivityReportRow> ActivityReportBloc::rowsOf(qint64 start, qint64 end, int kind,
                                                          const std::optional<User> &user) const
{
    const bool archived = kind == 1;
    const auto listings = criteria(start, end, archived ? u"9"_s : u"1"_s, archived ? u"12"_s : u"4"_s, user);
    const auto requests = criteria(start, end, archived ? u"13"_s : u"5"_s, archived ? u"16"_s : u"8"_s, user);
    std::vector<ActivityReportRow> rows;
    for (const FormToggle &type : ServiceLocator::get<FormCardRepository>(m_hub)->togglesByKey(u"property"_s)) {
        // A type without a key is counted as code 0. Passing no code instead would drop the type
        // filter, as the totals do on purpose.
        const std::optional<qint64> code = type.key.value_or(0);
        rows.push_back({type.title.value_or(QString()), count(listings, code), count(requests, code)});
    }
    return rows;
}

QString ActivityReportBloc::titleOf(const std::optional<User> &user)
{
    std::optional<QString> name;
    // A user of type user is named by the business, the others by their full name; with no name
    // the plain title remains.
    if (user)
        name = user->userType == UserType::user ? user->businessName : user->fullName;
    if (!name || name->isEmpty())
        return kTitle.toString();
    return kTitle + u' ' + *name;
}

// Prepares the arguments for a file list that matches the report on screen. Listings and requests
// are covered by one trade_ref span here, 1 to 8 or 9 to 16, and the dates come from the given
// state.
json::object ActivityReportBloc::fileListArgs(int kind, const ActivityReportState &state)
{
    FileListArgs args;
    const bool archived = kind == 1;
    args.filters.push_back(FilterCriterion::make(u"trade_ref"_s, archived ? u"9"_s : u"1"_s, archived ? u"16"_s : u"8"_s));
    // A state without a user filters by agent id 0 instead of leaving the filter out.
    if (!state.user || state.user->userType != UserType::user) {
        args.filters.push_back(
            FilterCriterion::make(u"agent_id"_s, QString::number(state.user ? state.user->id : 0)));
    }
    args.filters.push_back(FilterCriterion::make(u"date"_s, QString::number(state.start), QString::number(state.end)));
    args.pageTitle = u"فایل های ثبت شده از تاریخ "_s + formatJalaliDate(state.start) + u" تا  "_s
        + formatJalaliDate(state.end);
    args.channelPage = false;
    args.removeWhenDelete = true;
    args.isSearch = false;
    args.isFiltered = true;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args.toJson();
}

// The nested optional separates two cases: no outer value keeps the state's user, while an outer
// value replaces it, even with no user at all. The user is set first because all the counts below
// depend on it.
void ActivityReportBloc::recompute(qint64 start, qint64 end, int quickRange, std::optional<std::optional<User>> user)
{
    ActivityReportState next = state();
    if (user)
        next.user = *user;
    next.registeredTotal = count(criteria(start, end, u"1"_s, u"8"_s, next.user), std::nullopt);
    next.archivedTotal = count(criteria(start, end, u"9"_s, u"16"_s, next.user), std::nullopt);
    next.rows = rowsOf(start, end, next.reportKind, next.user);
    next.status = ReportStatus::normal;
    next.start = start;
    next.end = end;
    next.quickRange = quickRange;
    // Everything is gathered in a copy and published once, so the view does not see new dates
    // beside old counts.
    publish(std::move(next));
}

void ActivityReportBloc::publishStatus(ReportStatus status)
{
    ActivityReportState next = state();
    next.status = status;
    publish(std::move(next));
}

QCoro::Task<> ActivityReportBloc::onRequested(ReportRequested event)
{
    const std::optional<User> user = AccountRepository(m_session, m_hub).userById(reportUserIdOf(event.query));
    const QDateTime now = m_clock();
    // The report opens on the last seven days with -1 as the quick range, so no quick choice is
    // marked. The looked-up user is passed even when it is empty, which clears any earlier one.
    recompute(quickRangeStart(0, now), now.toMSecsSinceEpoch(), -1, user);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onQuickRequested(QuickRangeRequested)
{
    publishStatus(ReportStatus::quick);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onQuickChosen(QuickRangeChosen event)
{
    // The clock is read once, so both ends of the range rest on the same moment.
    const QDateTime now = m_clock();
    recompute(quickRangeStart(event.index, now), now.toMSecsSinceEpoch(), event.index);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onStartRequested(StartDateRequested)
{
    publishStatus(ReportStatus::start);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onStartPicked(StartDatePicked event)
{
    // Only the start changes and the picked value is used as given; -1 drops the mark on a quick
    // range, since the span no longer comes from one.
    recompute(event.millis, state().end, -1);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onEndRequested(EndDateRequested)
{
    publishStatus(ReportStatus::end);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onEndPicked(EndDatePicked event)
{
    recompute(state().start, event.millis, -1);
    co_return;
}

QCoro::Task<> ActivityReportBloc::onKindChosen(ReportKindChosen event)
{
    ActivityReportState next = state();
    // Only the rows depend on the kind. Both totals are already in the state for this span, so
    // they are not counted again.
    next.rows = rowsOf(next.start, next.end, event.kind, next.user);
    next.status = ReportStatus::normal;
    next.reportKind = event.kind;
    publish(std::move(next));
    co_return;
}

} // namespace dv
