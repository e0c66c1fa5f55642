// The load of a wardrobe's binders screen: every binder counted twice (its files and those
// the user has not seen), our store against SQLite 3 on the same files.
//
//     bench_binder_load [--quick] [Google Benchmark flags]
//
// The agency of bench_files (100 000 property files) and one wardrobe of 48 binders, each
// with its trade and property type and one to five criteria: a first-price range, a
// district, a colour label, a room range and an area range. Ours is the binders service's
// load, which reads the wardrobe's binders and counts them in one read transaction; SQLite
// runs the same conditions as two prepared counts per binder. Both databases are warm.
//
// Prints: binder_load ours_ns=<per load> sqlite_ns=<per load> ratio=<sqlite/ours> goal=<ratio>,
// and the time of one load against its goal of 160 ms.

#include "BenchArgs.h"
#include "BenchReport.h"
#include "FileBenchData.h"
#include "SqlitePlans.h"
#include "SummaryReporter.h"

#include "binders/BinderService.h"
#include "platform/KnownFolders.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "store/entities/DravonelFilter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdio>

using namespace dv;
using namespace dv::filebench;
namespace json = boost::json;

namespace {

constexpr int kBinders = 48;
constexpr double kGoalMs = 160;

bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
qint64 g_shelf = 0;
std::size_t g_checksum = 0;

// One binder's criteria in both forms.
struct Binder {
    qint64 tradeType = 1;
    qint64 propertyType = 1;
    int criteria = 1;
    qint64 low = 0;
    qint64 high = 0;
    int district = 0;
    qint64 label = 1;
    qint64 rooms = 1;
    double area = 100;
};
std::vector<Binder> g_binders;

json::object filterItem(const char *key, const QString &v1, const std::optional<QString> &v2 = std::nullopt)
{
    json::object value{{"value_1", v1.toStdString()}};
    if (v2)
        value["value_2"] = v2->toStdString();
    return json::object{{"key", key}, {"value", value}};
}

// The binders of the wardrobe and their records, as the server would send them.
void makeBinders()
{
    std::mt19937_64 random(11);
    json::array ids;
    auto binders = ServiceLocator::get<BinderRepository>(*g_hub);
    for (int i = 0; i < kBinders; ++i) {
        Binder b;
        b.tradeType = i % 3 == 0 ? 2 : 1;
        b.propertyType = 1 + i % 3;
        b.criteria = 1 + i % 5;
        b.low = qint64(2 + random() % 20) * 1000000000;
        b.high = b.low + qint64(5 + random() % 30) * 1000000000;
        if (b.tradeType == 2) {
            b.low = qint64(100 + random() % 1000) * 1000000;
            b.high = b.low + 1500000000;
        }
        b.district = int(random() % kDistricts.size());
        b.label = qint64(1 + random() % 6);
        b.rooms = qint64(1 + random() % 3);
        b.area = double(60 + random() % 100);
        g_binders.push_back(b);

        json::array filter;
        filter.push_back(filterItem("price.price_1", QString::number(b.low), QString::number(b.high)));
        if (b.criteria > 1)
            filter.push_back(filterItem("district_array", QStringLiteral("#,#,#,#") + districtId(b.district)));
        if (b.criteria > 2)
            filter.push_back(filterItem("label", QString::number(b.label)));
        if (b.criteria > 3)
            filter.push_back(filterItem("info.room", QString::number(b.rooms), QString::number(b.rooms + 2)));
        if (b.criteria > 4)
            filter.push_back(filterItem("meter.area", QString::number(b.area), QString::number(b.area + 150)));
        const std::string id = "b-" + std::to_string(i);
        binders->upsertFromJson(json::object{{"_id", id}, {"trade_ref", b.tradeType}, {"property_ref", b.propertyType},
                                             {"color", 1 + i}, {"filter", filter}, {"access", json::array{}}});
        ids.push_back(json::string(id));
    }
    const Shelves shelf = ServiceLocator::get<ShelfRepository>(*g_hub)->upsertFromJson(
        json::object{{"_id", "s-bench"}, {"name", "کمد"}, {"type", 1}, {"access", json::array{}}, {"dravonel", ids}});
    g_shelf = shelf.id;
}

// The conditions the query builder makes for a binder, written for SQLite; the unseen
// count adds the user's element of notSeen.
std::string countSql(const Binder &b, bool unseen)
{
    std::string sql = "SELECT count(*) FROM files WHERE id > 0 AND tradeType = ?1 AND propertyType = ?2 "
                      "AND ((price1 BETWEEN ?3 AND ?4))";
    if (b.criteria > 1)
        sql += " AND instr(districts, ?5) > 0";
    if (b.criteria > 2)
        sql += " AND (label = ?6 OR (?6 = 3 AND (label IS NULL OR label = 0)))";
    if (b.criteria > 3)
        sql += " AND room BETWEEN ?7 AND ?8";
    if (b.criteria > 4)
        sql += " AND area BETWEEN ?9 AND ?10";
    sql += " AND recycleBin = 0 AND userId = ?11 AND draft = 0";
    if (unseen)
        sql += " AND instr(notSeen, '|u-aftab|') > 0";
    return sql;
}

struct Prepared {
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *unseen = nullptr;
};
std::vector<Prepared> g_statements;

qint64 runCount(sqlite3_stmt *statement, const Binder &b)
{
    sqlite3_bind_int64(statement, 1, b.tradeType);
    sqlite3_bind_int64(statement, 2, b.propertyType);
    sqlite3_bind_int64(statement, 3, b.low);
    sqlite3_bind_int64(statement, 4, b.high);
    const QByteArray element = "|" + districtId(b.district).toUtf8() + "|";
    sqlite3_bind_text(statement, 5, element.constData(), int(element.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 6, b.label);
    sqlite3_bind_int64(statement, 7, b.rooms);
    sqlite3_bind_int64(statement, 8, b.rooms + 2);
    sqlite3_bind_double(statement, 9, b.area);
    sqlite3_bind_double(statement, 10, b.area + 150);
    sqlite3_bind_int64(statement, 11, g_account);
    qint64 count = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_reset(statement);
    return count;
}

void loadOurs(benchmark::State &state)
{
    BinderService service(*g_session, *g_hub);
    for (auto _ : state) {
        const auto binders = service.visibleBindersOfShelf(g_shelf);
        for (const BinderViewModel &binder : binders)
            g_checksum += std::size_t(binder.binder().count + binder.binder().unseenCount.value_or(0));
    }
    state.counters["ops"] = 1;
}

void loadSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        for (std::size_t i = 0; i < g_binders.size(); ++i) {
            g_checksum += std::size_t(runCount(g_statements[i].count, g_binders[i]));
            g_checksum += std::size_t(runCount(g_statements[i].unseen, g_binders[i]));
        }
    }
    state.counters["ops"] = 1;
}

// Both must count the same, or the figures compare different work.
void checkSameCounts()
{
    const auto binders = BinderService(*g_session, *g_hub).visibleBindersOfShelf(g_shelf);
    if (binders.size() != g_binders.size())
        throw std::runtime_error("the wardrobe does not hold the binders");
    qint64 total = 0;
    for (std::size_t i = 0; i < binders.size(); ++i) {
        const Dravonel &ours = binders[i].binder();
        if (ours.count != runCount(g_statements[i].count, g_binders[i])
            || ours.unseenCount.value_or(-1) != runCount(g_statements[i].unseen, g_binders[i]))
            throw std::runtime_error("the two databases counted a binder differently");
        total += ours.count;
    }
    std::printf("%d binders count %lld files in all\n", kBinders, static_cast<long long>(total));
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
    // A tenth of the files wait to be seen by the user, so the unseen counts are not all 0.
    for (std::size_t i = 0; i < files.size(); i += 10)
        files[i].notSeen = QStringList{QStringLiteral("u-aftab")};
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    makeBinders();
    for (const Binder &b : g_binders)
        g_statements.push_back({prepare(countSql(b, false).c_str()), prepare(countSql(b, true).c_str())});
    checkSameCounts();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();
    for (bool ours : {true, false}) {
        auto *benchmark = benchmark::RegisterBenchmark(ours ? "binder_load/ours" : "binder_load/sqlite",
                                                       ours ? loadOurs : loadSqlite);
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? 3 : 10);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.nanos("binder_load/ours");
    printCase("binder_load", "ours", ours, reporter.nanos("binder_load/sqlite"), 1);
    std::printf("binder_load ms=%.1f goal_ms=%.0f %s\n", ours / 1e6, kGoalMs, ours / 1e6 < kGoalMs ? "met" : "missed");
    printLoadAverage();
    std::fflush(stdout);
    for (const Prepared &p : g_statements) {
        sqlite3_finalize(p.count);
        sqlite3_finalize(p.unseen);
    }
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
