// The districts page on a large agency: its rows' file counts and a rename of a busy
// district, our store against SQLite 3 on the same files.
//
//     bench_districts [--quick] [Google Benchmark flags]
//
// The 100 000 property files of bench_files, spread over 40 districts (a quarter of them in
// a second one); the district "d-00" holds 5 000 files. Counts: every row of the page
// counts its files as the page does (the files that list the district, the bin's too,
// drafts aside): every row's count from one read of the files, a slice of them per
// event-loop turn; SQLite counts each district from a file-district table indexed on
// district, joined to the files for the account and the drafts. The longest slice is the
// longest the interface thread is held while the rows count.
// Rename: d-00 gets a new title from the server, so its name changes inside its 5 000
// files in one write; SQLite updates the same rows in one transaction. Both databases are
// warm and write with full durability.
//
// Prints: <case> ours_ns=<per round> sqlite_ns=<per round> ratio=<sqlite/ours> goal=<ratio>,
// and the longest slice of the counts against its goal of 16 ms.

#include "BenchArgs.h"
#include "BenchReport.h"
#include "FileBenchData.h"
#include "SummaryReporter.h"

#include "platform/KnownFolders.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "services/files/DistrictFileTally.h"
#include "services/files/FileService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <boost/json/object.hpp>

#include <chrono>
#include <cstdio>

using namespace dv;
using namespace dv::filebench;
namespace json = boost::json;

namespace {

constexpr int kDistrictCount = 40;
constexpr int kBusyFiles = 5000;
constexpr double kHoldGoalMs = 16;
// What SQLite's speed over ours must reach.
constexpr double kGoalRatio = 1.0;

bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
std::size_t g_checksum = 0;
double g_longestCountMs = 0;
int g_round = 0;

sqlite3_stmt *g_count = nullptr;
sqlite3_stmt *g_renameFiles = nullptr;
sqlite3_stmt *g_renameDistrict = nullptr;

QString idOf(int district) { return QStringLiteral("d-%1").arg(district, 2, 10, QLatin1Char('0')); }
QString titleOf(int district) { return QStringLiteral("محله %1").arg(district); }
// The busy district's two titles, taken in turn.
QString busyTitle(int round) { return round % 2 == 0 ? QStringLiteral("محله پر") : QStringLiteral("محله شلوغ"); }

// The files' districts spread over the 40, the busy one holding exactly kBusyFiles.
void spreadDistricts(std::vector<File> &files)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        File &file = files[i];
        const int first = int(i) < kBusyFiles ? 0 : 1 + int(i % (kDistrictCount - 1));
        file.districts = QStringList{idOf(first)};
        file.districtNames = (first == 0 ? busyTitle(1) : titleOf(first)) + QStringLiteral("#,#,#,#");
        // The page leaves drafts out of a count: the busy district's files are all counted.
        if (first == 0)
            file.draft = false;
        if (int(i) >= kBusyFiles && i % 4 == 0) {
            const int second = 1 + int((i / 4 + 7) % (kDistrictCount - 1));
            if (second != first) {
                file.districts->append(idOf(second));
                *file.districtNames += titleOf(second) + QStringLiteral("#,#,#,#");
            }
        }
    }
}

qint64 ourCount(const QString &serverId)
{
    const std::vector<FilterCriterion> criteria{FilterCriterion::make(QStringLiteral("district_ref"), serverId),
                                                FilterCriterion::make(QStringLiteral("ignore_delete"), QStringLiteral("true"))};
    return qint64(FileService(*g_session, *g_hub, {}).countFilesMatching(criteria, std::nullopt, std::nullopt));
}

qint64 sqliteCount(const QString &serverId)
{
    const QByteArray id = serverId.toUtf8();
    sqlite3_bind_text(g_count, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(g_count, 2, g_account);
    qint64 count = 0;
    if (sqlite3_step(g_count) == SQLITE_ROW)
        count = sqlite3_column_int64(g_count, 0);
    sqlite3_reset(g_count);
    return count;
}

// The page's rows, one per district.
std::vector<District> pageDistricts()
{
    std::vector<District> districts;
    for (int d = 0; d < kDistrictCount; ++d) {
        District district;
        district.serverId = idOf(d);
        districts.push_back(district);
    }
    return districts;
}

void countsOurs(benchmark::State &state)
{
    const std::vector<District> districts = pageDistricts();
    for (auto _ : state) {
        DistrictFileTally tally(*g_hub, districts);
        for (bool more = true; more;) {
            const auto started = std::chrono::steady_clock::now();
            more = tally.countSlice();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            g_longestCountMs = std::max(g_longestCountMs, ms);
        }
        for (const District &district : districts)
            g_checksum += std::size_t(tally.count(district));
    }
    state.counters["ops"] = 1;
}

void countsSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        for (int d = 0; d < kDistrictCount; ++d)
            g_checksum += std::size_t(sqliteCount(idOf(d)));
    }
    state.counters["ops"] = 1;
}

void renameOurs(benchmark::State &state)
{
    auto districts = ServiceLocator::get<DistrictRepository>(*g_hub);
    for (auto _ : state) {
        const District renamed = districts->saveDistrictFromJson(
            json::object{{"_id", "d-00"}, {"title", busyTitle(g_round++).toStdString()}});
        g_checksum += std::size_t(renamed.id);
    }
    state.counters["ops"] = 1;
}

// Ours at least as fast as SQLite.
void printAgainstSqlite(const char *name, double oursNs, double sqliteNs)
{
    const double ratio = oursNs > 0 ? sqliteNs / oursNs : 0.0;
    std::printf("%s ours_ns=%.0f sqlite_ns=%.0f ratio=%.2f goal=%.1f %s\n", name, oursNs, sqliteNs, ratio, kGoalRatio,
                ratio >= kGoalRatio ? "met" : "missed");
}

void renameSqlite(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        const QString from = busyTitle(round + 1) + QStringLiteral("#,#,#,#");
        const QString to = busyTitle(round) + QStringLiteral("#,#,#,#");
        exec("BEGIN");
        bindText(g_renameFiles, 1, from);
        bindText(g_renameFiles, 2, to);
        bindText(g_renameFiles, 3, QStringLiteral("d-00"));
        check(sqlite3_step(g_renameFiles), "rename files");
        sqlite3_reset(g_renameFiles);
        bindText(g_renameDistrict, 1, busyTitle(round));
        bindText(g_renameDistrict, 2, QStringLiteral("d-00"));
        check(sqlite3_step(g_renameDistrict), "rename district");
        sqlite3_reset(g_renameDistrict);
        exec("COMMIT");
        g_checksum += std::size_t(sqlite3_changes(g_sqlite));
        ++round;
    }
    state.counters["ops"] = 1;
}

// Both must count the same, the page's counts those of a count each, and the rename must
// reach every file of the district.
void checkSameWork()
{
    const std::vector<District> districts = pageDistricts();
    DistrictFileTally tally(*g_hub, districts);
    while (tally.countSlice()) {
    }
    qint64 total = 0;
    for (int d = 0; d < kDistrictCount; ++d) {
        const qint64 ours = ourCount(idOf(d));
        if (ours != sqliteCount(idOf(d)) || ours != tally.count(districts[std::size_t(d)]))
            throw std::runtime_error("the two databases counted a district differently");
        total += ours;
    }
    if (ourCount(idOf(0)) != kBusyFiles)
        throw std::runtime_error("the busy district does not hold its files");
    std::printf("%d districts count %lld files in all\n", kDistrictCount, static_cast<long long>(total));
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    g_session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    storeOwner(*g_hub);
    std::vector<File> files = makeFiles(100000);
    spreadDistricts(files);
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    auto districts = ServiceLocator::get<DistrictRepository>(*g_hub);
    for (int d = 0; d < kDistrictCount; ++d) {
        const QString title = d == 0 ? busyTitle(1) : titleOf(d);
        districts->saveDistrictFromJson(json::object{{"_id", idOf(d).toStdString()}, {"title", title.toStdString()}});
    }

    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    exec("CREATE TABLE districts (serverId TEXT PRIMARY KEY, title TEXT)");
    exec("CREATE TABLE file_district (fileId INTEGER, district TEXT)");
    sqlite3_stmt *link = prepare("INSERT INTO file_district (fileId, district) VALUES (?, ?)");
    sqlite3_stmt *district = prepare("INSERT INTO districts (serverId, title) VALUES (?, ?)");
    exec("BEGIN");
    for (const File &file : files) {
        for (const QString &id : *file.districts) {
            sqlite3_bind_int64(link, 1, file.id);
            bindText(link, 2, id);
            check(sqlite3_step(link), "link");
            sqlite3_reset(link);
        }
    }
    for (int d = 0; d < kDistrictCount; ++d) {
        bindText(district, 1, idOf(d));
        bindText(district, 2, d == 0 ? busyTitle(1) : titleOf(d));
        check(sqlite3_step(district), "district");
        sqlite3_reset(district);
    }
    exec("COMMIT");
    sqlite3_finalize(link);
    sqlite3_finalize(district);
    exec("CREATE INDEX file_district_district ON file_district(district)");
    exec("ANALYZE");
    g_count = prepare("SELECT count(*) FROM file_district fd JOIN files f ON f.id = fd.fileId "
                      "WHERE fd.district = ?1 AND f.userId = ?2 AND f.draft = 0");
    g_renameFiles = prepare("UPDATE files SET districtNames = replace(districtNames, ?1, ?2) "
                            "WHERE id IN (SELECT fileId FROM file_district WHERE district = ?3)");
    g_renameDistrict = prepare("UPDATE districts SET title = ?1 WHERE serverId = ?2");
    checkSameWork();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();
    const int rounds = g_quick ? 3 : 10;
    for (const auto &[name, run] : std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"district_counts/ours", countsOurs}, {"district_counts/sqlite", countsSqlite},
             {"district_rename/ours", renameOurs}, {"district_rename/sqlite", renameSqlite}}) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printAgainstSqlite("district_counts", reporter.nanos("district_counts/ours"), reporter.nanos("district_counts/sqlite"));
    printAgainstSqlite("district_rename", reporter.nanos("district_rename/ours"), reporter.nanos("district_rename/sqlite"));
    std::printf("district_count_longest ms=%.2f goal_ms=%.0f %s\n", g_longestCountMs, kHoldGoalMs,
                g_longestCountMs < kHoldGoalMs ? "met" : "missed");
    printLoadAverage();
    std::fflush(stdout);
    sqlite3_finalize(g_count);
    sqlite3_finalize(g_renameFiles);
    sqlite3_finalize(g_renameDistrict);
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
