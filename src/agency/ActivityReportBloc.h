#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/FilterCriterion.h"
#include "store/LocalStore.h"
#include "store/entities/User.h"

#include <QtCore/QDateTime>

#include <boost/json/object.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// One property type of the report's table.
struct ActivityReportRow {
    QString title;
    quint64 listings = 0;
    quint64 requests = 0;
    bool operator==(const ActivityReportRow &) const = default;
};

struct ActivityReportState {
    StateIdentity identity;
    ReportStatus status = ReportStatus::open;
    // Whose report this is; none for a user id that matches nobody.
    std::optional<User> user;
    // The range, in milliseconds since the Unix epoch.
    qint64 start = 0;
    qint64 end = 0;
    // The chosen quick range, -1 when the range was set otherwise.
    int quickRange = -1;
    std::vector<ActivityReportRow> rows;
    quint64 archivedTotal = 0;
    quint64 registeredTotal = 0;
    // What the table counts: 0 registered files, 1 archived files.
    int reportKind = 0;
    // Every published state reaches the page, so the pickers open again on each request.
    bool operator==(const ActivityReportState &other) const { return identity == other.identity; }
};

// The route's "query" text: {"user_id": a local user id}, or "{}" for one's own report.
struct ReportRequested { QString query; };
struct QuickRangeRequested {};
struct QuickRangeChosen { int index = -1; };
struct StartDateRequested {};
struct StartDatePicked { qint64 millis = 0; };
struct EndDateRequested {};
struct EndDatePicked { qint64 millis = 0; };
struct ReportKindChosen { int kind = 0; };

// The activity report: how many files one user of the agency registered and archived in a
// range, in total and by property type, counted in the store alone.
class ActivityReportBloc : public Bloc<ActivityReportState> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr QStringView kTitle = u"گزارش فعالیت";

    // clock: the local time now; the system's when none is given.
    ActivityReportBloc(ApiSession &session, LocalStore &hub, Clock clock = {}, QObject *parent = nullptr);

    // The quick ranges' labels, by index, and the label of none.
    static const QStringList &quickRangeLabels();
    static QString quickRangeLabel(int index);
    // Local midnight of today's date less the quick range, a day or month that runs out
    // rolling into the next (31 May less 3 months is 31 February, so 3 March, or 2 March
    // in a leap year); for another index, now itself.
    static qint64 quickRangeStart(int index, const QDateTime &now);
    // A day the picker gave, at 00:00:00 or 23:59:59 local of its day; its milliseconds stay.
    static qint64 startOfPickedDay(qint64 millis);
    static qint64 endOfPickedDay(qint64 millis);

    // The criteria of a count: the range, the trade codes, and the user's own files for an agent.
    static std::vector<FilterCriterion> criteria(qint64 start, qint64 end, const QString &tradeFrom,
                                                 const QString &tradeTo, const std::optional<User> &user);
    // The table by property type for the range and the kind, in the form's order.
    std::vector<ActivityReportRow> rowsOf(qint64 start, qint64 end, int kind, const std::optional<User> &user) const;
    // The file list of a total (kind 0 registered, 1 archived) as the file list takes it.
    static boost::json::object fileListArgs(int kind, const ActivityReportState &state);
    // "گزارش فعالیت" and the user's name: the business name of an account, else the full name.
    static QString titleOf(const std::optional<User> &user);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onRequested(ReportRequested event);
    QCoro::Task<> onQuickRequested(QuickRangeRequested event);
    QCoro::Task<> onQuickChosen(QuickRangeChosen event);
    QCoro::Task<> onStartRequested(StartDateRequested event);
    QCoro::Task<> onStartPicked(StartDatePicked event);
    QCoro::Task<> onEndRequested(EndDateRequested event);
    QCoro::Task<> onEndPicked(EndDatePicked event);
    QCoro::Task<> onKindChosen(ReportKindChosen event);

    void recompute(qint64 start, qint64 end, int quickRange, std::optional<std::optional<User>> user = std::nullopt);
    void publishStatus(ReportStatus status);
    quint64 count(const std::vector<FilterCriterion> &criteria, std::optional<qint64> propertyType) const;

    ApiSession &m_session;
    LocalStore &m_hub;
    Clock m_clock;
};

} // namespace dv
