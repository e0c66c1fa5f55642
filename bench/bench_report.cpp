// One recompute of the activity report, our store against SQLite 3 on the same files.
//
//     bench_report [--quick] [Google Benchmark flags]
//
// The agency of bench_files (100 000 property files), its files shared among eight agents
// and spread over 19 property types. One recompute of the report over the last year is both
// totals (registered and archived) and, for each of the 19 property types, its listings and
// its requests: 40 counts. Ours is the report's own holder, choosing the quick range "one
// year", for the manager (every file of the account) and for one agent (its files only).
// SQLite answers the same report with one grouped query (counts by property type and trade
// type over the range) and adds the groups up. Both databases are warm, and both must give
// the same report before anything is measured.
//
// Prints one line per case: report_<who> ours_ns=<per recompute> sqlite_ns=<per recompute>
// ratio=<sqlite/ours> goal=<ratio wanted>; the goal is ours within twice SQLite's time.

#include "BenchArgs.h"
#include "BenchReport.h"
#include "FileBenchData.h"
#include "SummaryReporter.h"

#include "agency/ActivityReportBloc.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "server/ApiSession.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace dv;
using namespace dv::filebench;

namespace {

constexpr int kPropertyTypes = 19;
constexpr int kAgents = 8;
constexpr double kGoalRatio = 0.5;
// The moment the files of FileBenchData run up to.
constexpr qint64 kNow = 1735000000000;

QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
std::vector<User> g_agents;
std::size_t g_checksum = 0;
sqlite3_stmt *g_all = nullptr;
sqlite3_stmt *g_ofAgent = nullptr;

// The report as both sides give it.
struct Report {
    quint64 registered = 0;
    quint64 archived = 0;
    std::array<quint64, kPropertyTypes> listings{};
    std::array<quint64, kPropertyTypes> requests{};
    bool operator==(const Report &) const = default;
};

Report reportOf(const ActivityReportState &state)
{
    Report report;
    report.registered = state.registeredTotal;
    report.archived = state.archivedTotal;
    if (state.rows.size() != std::size_t(kPropertyTypes))
        throw std::runtime_error("the report has not one row per property type");
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
        report.listings[i] = state.rows[i].listings;
        report.requests[i] = state.rows[i].requests;
    }
    return report;
}

// The base conditions of the local file query (the account's files, neither drafts nor in
// the recycle bin), the range, and for an agent its files.
std::string groupedSql(bool ofAgent)
{
    return std::string("SELECT propertyType, tradeType, count(*) FROM files WHERE date BETWEEN ?1 AND ?2 "
                       "AND tradeType BETWEEN 1 AND 16 AND recycleBin = 0 AND userId = ?3 AND draft = 0 ")
        + (ofAgent ? "AND agentId = ?4 " : "") + "GROUP BY propertyType, tradeType";
}

Report sqliteReport(sqlite3_stmt *statement, qint64 start, qint64 end, ObjectId agent)
{
    sqlite3_bind_int64(statement, 1, start);
    sqlite3_bind_int64(statement, 2, end);
    sqlite3_bind_int64(statement, 3, g_account);
    if (agent)
        sqlite3_bind_int64(statement, 4, agent);
    Report report;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const qint64 property = sqlite3_column_int64(statement, 0);
        const qint64 trade = sqlite3_column_int64(statement, 1);
        const auto count = quint64(sqlite3_column_int64(statement, 2));
        (trade <= 8 ? report.registered : report.archived) += count;
        if (property < 1 || property > kPropertyTypes)
            continue;
        // The table counts registered files: listings 1 to 4, requests 5 to 8.
        if (trade <= 4)
            report.listings[std::size_t(property - 1)] += count;
        else if (trade <= 8)
            report.requests[std::size_t(property - 1)] += count;
    }
    sqlite3_reset(statement);
    return report;
}

std::unique_ptr<ActivityReportBloc> reportHolder(const QString &query)
{
    auto bloc = std::make_unique<ActivityReportBloc>(*g_session, *g_hub, [] { return QDateTime::fromMSecsSinceEpoch(kNow); });
    bloc->add(ReportRequested{query});
    return bloc;
}

QString queryOf(ObjectId agent) { return agent ? QStringLiteral("{\"user_id\":%1}").arg(agent) : QStringLiteral("{}"); }

void recomputeOurs(benchmark::State &state, ObjectId agent)
{
    const auto bloc = reportHolder(queryOf(agent));
    for (auto _ : state) {
        bloc->add(QuickRangeChosen{4});
        g_checksum += std::size_t(bloc->state().registeredTotal + bloc->state().rows.front().listings);
    }
    state.counters["ops"] = 1;
}

void recomputeSqlite(benchmark::State &state, ObjectId agent)
{
    const qint64 start = ActivityReportBloc::quickRangeStart(4, QDateTime::fromMSecsSinceEpoch(kNow));
    for (auto _ : state) {
        const Report report = sqliteReport(agent ? g_ofAgent : g_all, start, kNow, agent);
        g_checksum += std::size_t(report.registered + report.listings.front());
    }
    state.counters["ops"] = 1;
}

// Both must give the same report, or the figures compare different work.
void checkSameReports()
{
    const qint64 start = ActivityReportBloc::quickRangeStart(4, QDateTime::fromMSecsSinceEpoch(kNow));
    for (const ObjectId agent : {ObjectId(0), g_agents.front().id}) {
        const auto bloc = reportHolder(queryOf(agent));
        bloc->add(QuickRangeChosen{4});
        if (bloc->state().start != start || bloc->state().end != kNow)
            throw std::runtime_error("the report does not run over the last year");
        const Report ours = reportOf(bloc->state());
        if (ours != sqliteReport(agent ? g_ofAgent : g_all, start, kNow, agent))
            throw std::runtime_error("the two databases gave different reports");
        std::printf("%s: %llu registered, %llu archived files in the last year\n", agent ? "agent" : "manager",
                    static_cast<unsigned long long>(ours.registered), static_cast<unsigned long long>(ours.archived));
    }
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    g_session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const ObjectId owner = storeOwner(*g_hub);
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    for (int i = 0; i < kAgents; ++i) {
        User agent;
        agent.serverId = QStringLiteral("a-%1").arg(i);
        agent.fullName = QString::fromUtf8(kNames[std::size_t(i)]);
        agent.userType = UserType::agent;
        agent.agentType = AgentType::agent;
        agent.parent.setTargetId(owner);
        users->save(agent);
        g_agents.push_back(agent);
    }
    std::vector<FormToggle> types;
    for (int i = 1; i <= kPropertyTypes; ++i) {
        FormToggle type;
        type.key = i;
        type.parentKey = QStringLiteral("property");
        type.title = QStringLiteral("نوع %1").arg(i);
        types.push_back(type);
    }
    // A toggle of another key is not a property type.
    FormToggle other;
    other.key = 250;
    other.parentKey = QStringLiteral("joints");
    types.push_back(other);
    ServiceLocator::get<FormCardRepository>(*g_hub)->putMany(types);

    std::vector<File> files = makeFiles(100000);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // One file in nine is the manager's own; the others are the agents' in turn.
        if (i % 9 != 0)
            files[i].agent.setTargetId(g_agents[i % 9 - 1].id);
        if (i % 4 == 0)
            files[i].propertyType = 1 + qint64(i / 4 % kPropertyTypes);
    }
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    g_all = prepare(groupedSql(false).c_str());
    g_ofAgent = prepare(groupedSql(true).c_str());
    checkSameReports();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    setUp();
    const ObjectId agent = g_agents.front().id;
    for (const auto &[who, id] : {std::pair{"manager", ObjectId(0)}, std::pair{"agent", agent}}) {
        const std::string name = std::string("report_") + who;
        const ObjectId user = id;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), [user](benchmark::State &s) { recomputeOurs(s, user); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(quick ? 5 : 40);
        benchmark::RegisterBenchmark((name + "/sqlite").c_str(), [user](benchmark::State &s) { recomputeSqlite(s, user); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(quick ? 5 : 40);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *who : {"manager", "agent"}) {
        const std::string name = std::string("report_") + who;
        const double ours = reporter.nanos(name + "/ours");
        const double sqlite = reporter.nanos(name + "/sqlite");
        const double ratio = ours > 0 ? sqlite / ours : 0.0;
        std::printf("%s ours_ns=%.0f sqlite_ns=%.0f ratio=%.2f goal=%.2f %s\n", name.c_str(), ours, sqlite, ratio,
                    kGoalRatio, ratio >= kGoalRatio ? "met" : "missed");
    }
    printLoadAverage();
    std::fflush(stdout);
    sqlite3_finalize(g_all);
    sqlite3_finalize(g_ofAgent);
    sqlite3_close(g_sqlite);
    g_session.reset();
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
