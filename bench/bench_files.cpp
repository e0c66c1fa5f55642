// The first page of a binder's file list, our store against SQLite 3 on the same files.
//
//     bench_files [--quick] [Google Benchmark flags]
//
// 100 000 property files of one agency with the fields a real file has (--quick measures
// fewer rounds on the same files): trade and property types, prices, districts, labels, texts, toggles. A binder-like
// filter (trade type, property type, a price range, a district, a colour label, not in the
// recycle bin) asks for the first page of 100, newest edit first. Ours goes through the file
// repository's query builder; SQLite runs the same conditions with the same indexes
// (trade type, property type, owner, server id) as one prepared statement and reads the
// same columns. Both databases are warm: the files are inserted, and each case is run once,
// before measuring.
//
// A broad list (every file of one trade type, newest edit first) shows the first page read
// in order from the order index. Before measuring it prints the resident memory after the
// load, both databases' size on disk and the time of the full store check.
//
// Prints one line per case: <case> ours_ns=<per page> sqlite_ns=<per page> ratio=<sqlite/ours>
// goal=<ratio wanted>

#include "BenchReport.h"
#include "FileBenchData.h"
#include "SqlitePlans.h"
#include "SqliteValues.h"
#include "BenchArgs.h"
#include "SummaryReporter.h"

#include "objectdb/StoreCheck.h"
#include "store/model/StoreModel.h"

#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

using namespace dv;
using namespace dv::filebench;

namespace {

int g_count = 100000;
bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::size_t g_checksum = 0;

struct Filter {
    qint64 tradeType;
    qint64 propertyType;
    qint64 low;
    qint64 high;
    int district;
    qint64 label;
};

std::vector<Filter> makeFilters()
{
    std::vector<Filter> filters;
    std::mt19937_64 random(7);
    for (int i = 0; i < 20; ++i) {
        const qint64 low = qint64(3 + random() % 10) * 1000000000;
        filters.push_back(Filter{1, 1, low, low + 15000000000, int(random() % kDistricts.size()), qint64(1 + random() % 6)});
    }
    return filters;
}

std::optional<QStringList> columnList(sqlite3_stmt *statement, int column)
{
    auto text = columnText(statement, column);
    if (!text)
        return std::nullopt;
    QStringList list = text->split(QLatin1Char('|'));
    list.removeAll(QString());
    return list;
}

// The same File object as ours gives, from one row.
File readRow(sqlite3_stmt *statement)
{
    File file;
    int c = 0;
    file.id = sqlite3_column_int64(statement, c++);
    file.serverId = columnText(statement, c++);
    file.user.setTargetId(sqlite3_column_int64(statement, c++));
    file.agent.setTargetId(sqlite3_column_int64(statement, c++));
    file.tradeType = sqlite3_column_int64(statement, c++);
    file.propertyType = sqlite3_column_int64(statement, c++);
    file.date = sqlite3_column_int64(statement, c++);
    file.editDate = sqlite3_column_int64(statement, c++);
    file.createDate = columnInteger(statement, c++);
    file.viewCount = sqlite3_column_int64(statement, c++);
    file.isPrivate = sqlite3_column_int(statement, c++) != 0;
    file.draft = sqlite3_column_int(statement, c++) != 0;
    file.recycleBin = sqlite3_column_int(statement, c++) != 0;
    file.label = sqlite3_column_int64(statement, c++);
    file.pin = columnList(statement, c++);
    file.notSeen = columnList(statement, c++);
    file.documents = columnList(statement, c++);
    file.districts = columnList(statement, c++);
    file.districtNames = columnText(statement, c++);
    file.hashtagNames = columnText(statement, c++);
    file.autoCode = sqlite3_column_int64(statement, c++);
    file.manualCode = columnText(statement, c++);
    file.description = columnText(statement, c++);
    file.address = columnText(statement, c++);
    file.cover = columnText(statement, c++);
    file.area = columnReal(statement, c++);
    file.home = columnReal(statement, c++);
    file.price1 = columnInteger(statement, c++);
    file.price2 = columnInteger(statement, c++);
    file.price3 = columnInteger(statement, c++);
    file.price4 = columnInteger(statement, c++);
    file.loan = columnInteger(statement, c++);
    file.room = columnInteger(statement, c++);
    file.customerName = columnText(statement, c++);
    file.customerMobile = columnText(statement, c++);
    file.toggles = columnList(statement, c++);
    file.setDbAdStatus(columnInteger(statement, c++));
    file.totalPrice = columnInteger(statement, c++);
    return file;
}

// ---- the cases

std::vector<Filter> g_filters;

std::vector<FilterCriterion> criteriaOf(const Filter &filter)
{
    return {FilterCriterion::make(QStringLiteral("price.price_1"), QString::number(filter.low), QString::number(filter.high)),
            FilterCriterion::make(QStringLiteral("district_array"), districtId(filter.district)),
            FilterCriterion::make(QStringLiteral("label"), QString::number(filter.label))};
}

void pagesOurs()
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (const Filter &filter : g_filters) {
        const auto page = files->querySortedFiles(criteriaOf(filter), std::nullopt, QStringLiteral("_id"),
                                                  QStringLiteral("desc"), 1, filter.propertyType, filter.tradeType);
        g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
    }
}

// SQLite's side runs each case a few times while its fastest plan is chosen; ours is run once
// before measuring, so that both are measured warm.
void pageOurs(benchmark::State &state)
{
    pagesOurs();
    for (auto _ : state)
        pagesOurs();
    state.counters["ops"] = double(g_filters.size());
}

// The conditions the query builder makes for the filter, written for SQLite.
const char kPageSql[] =
    " FROM files WHERE id > 0 AND tradeType = ?1 AND propertyType = ?2 AND ((price1 BETWEEN ?3 AND ?4)) "
    "AND instr(districts, ?5) > 0 AND (label = ?6 OR (?6 = 3 AND (label IS NULL OR label = 0))) AND recycleBin = 0 AND userId = ?7 AND draft = 0 "
    "ORDER BY editDate DESC, id LIMIT 100";

QByteArray pageSql() { return QByteArray("SELECT id, ") + kColumns + kPageSql; }

void bindFilter(sqlite3_stmt *select, const Filter &filter)
{
    sqlite3_bind_int64(select, 1, filter.tradeType);
    sqlite3_bind_int64(select, 2, filter.propertyType);
    sqlite3_bind_int64(select, 3, filter.low);
    sqlite3_bind_int64(select, 4, filter.high);
    const QByteArray element = "|" + districtId(filter.district).toUtf8() + "|";
    sqlite3_bind_text(select, 5, element.constData(), int(element.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(select, 6, filter.label);
    sqlite3_bind_int64(select, 7, g_account);
}

void pagesSqlite(sqlite3_stmt *select)
{
    for (const Filter &filter : g_filters) {
        bindFilter(select, filter);
        std::vector<File> page;
        while (sqlite3_step(select) == SQLITE_ROW)
            page.push_back(readRow(select));
        g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
        sqlite3_reset(select);
    }
}

// The indexes SQLite may take for the binder's conditions.
const std::initializer_list<const char *> kBinderIndexes{"files_tradeType", "files_propertyType", "files_userId",
                                                         "files_price1", "files_editDate"};

void pageSqlite(benchmark::State &state)
{
    const std::string sql = fastestSql(g_sqlite, "binder_first_page", pageSql().toStdString(), kBinderIndexes, pagesSqlite);
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state)
        pagesSqlite(select);
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_filters.size());
}

// A list over a fifth or more of the files: every file of one trade type, newest edit first.
void broadPagesOurs()
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (qint64 trade : {1, 2}) {
        const auto page = files->querySortedFiles({}, std::nullopt, QStringLiteral("_id"), QStringLiteral("desc"), 1,
                                                  std::nullopt, trade);
        g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
    }
}

void broadPageOurs(benchmark::State &state)
{
    broadPagesOurs();
    for (auto _ : state)
        broadPagesOurs();
    state.counters["ops"] = 2;
}

const char kBroadSql[] = " FROM files WHERE id > 0 AND tradeType = ?1 AND recycleBin = 0 AND userId = ?2 AND draft = 0 "
                         "ORDER BY editDate DESC, id LIMIT 100";

void broadPagesSqlite(sqlite3_stmt *select)
{
    for (qint64 trade : {1, 2}) {
        sqlite3_bind_int64(select, 1, trade);
        sqlite3_bind_int64(select, 2, g_account);
        std::vector<File> page;
        while (sqlite3_step(select) == SQLITE_ROW)
            page.push_back(readRow(select));
        g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
        sqlite3_reset(select);
    }
}

void broadPageSqlite(benchmark::State &state)
{
    const std::string sql = fastestSql(g_sqlite, "broad_first_page", std::string("SELECT id, ") + kColumns + kBroadSql,
                                       {"files_editDate", "files_tradeType", "files_userId"}, broadPagesSqlite);
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state)
        broadPagesSqlite(select);
    sqlite3_finalize(select);
    state.counters["ops"] = 2;
}

// The count that the binder's badge shows, for the same filters.
void countsOurs()
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (const Filter &filter : g_filters)
        g_checksum += files->countFiles(criteriaOf(filter), filter.propertyType, filter.tradeType);
}

void countOurs(benchmark::State &state)
{
    countsOurs();
    for (auto _ : state)
        countsOurs();
    state.counters["ops"] = double(g_filters.size());
}

void countsSqlite(sqlite3_stmt *select)
{
    for (const Filter &filter : g_filters) {
        bindFilter(select, filter);
        if (sqlite3_step(select) == SQLITE_ROW)
            g_checksum += std::size_t(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
    }
}

void countSqlite(benchmark::State &state)
{
    QByteArray sql = QByteArray("SELECT count(*)") + kPageSql;
    sql.truncate(sql.indexOf(" ORDER BY"));
    const std::string chosen = fastestSql(g_sqlite, "binder_count", sql.toStdString(), kBinderIndexes, countsSqlite);
    sqlite3_stmt *select = prepare(chosen.c_str());
    for (auto _ : state)
        countsSqlite(select);
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_filters.size());
}

// Both must find the same pages, or the figures compare different work.
void checkSamePages()
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    const QByteArray sql = pageSql();
    sqlite3_stmt *select = prepare(sql.constData());
    std::size_t total = 0;
    for (const Filter &filter : g_filters) {
        const auto ours = files->querySortedFiles(criteriaOf(filter), std::nullopt, QStringLiteral("_id"),
                                                  QStringLiteral("desc"), 1, filter.propertyType, filter.tradeType);
        bindFilter(select, filter);
        std::vector<ObjectId> theirs;
        while (sqlite3_step(select) == SQLITE_ROW)
            theirs.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        if (theirs.size() != ours.size())
            throw std::runtime_error("the two databases found pages of different sizes");
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (ours[i].id != theirs[i])
                throw std::runtime_error("the two databases found different pages");
        }
        total += ours.size();
    }
    sqlite3_finalize(select);
    std::printf("pages of %zu filters hold %zu files in all\n", g_filters.size(), total);

    const QByteArray broad = QByteArray("SELECT id") + kBroadSql;
    select = prepare(broad.constData());
    for (qint64 trade : {1, 2}) {
        const auto ours = files->querySortedFiles({}, std::nullopt, QStringLiteral("_id"), QStringLiteral("desc"), 1,
                                                  std::nullopt, trade);
        sqlite3_bind_int64(select, 1, trade);
        sqlite3_bind_int64(select, 2, g_account);
        std::vector<ObjectId> theirs;
        while (sqlite3_step(select) == SQLITE_ROW)
            theirs.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        std::vector<ObjectId> mine;
        for (const File &file : ours)
            mine.push_back(file.id);
        if (mine != theirs)
            throw std::runtime_error("the two databases found different broad pages");
    }
    sqlite3_finalize(select);
}

// The resident memory of the process in its two kinds: its own (heap, stacks) and pages of
// files it maps, which are the page cache's and shared with every other reader of the file.
std::pair<qint64, qint64> residentKinds()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 anonymous = 0;
    qint64 file = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const qint64 kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            if (line.startsWith("RssAnon:"))
                anonymous = kib * 1024;
            else if (line.startsWith("RssFile:"))
                file = kib * 1024;
        }
    }
    return {anonymous, file};
}

// The full check a start after an abnormal end runs, in its child process.
void measureStoreCheck()
{
    g_hub->closeOrReopen(false);
    const auto started = std::chrono::steady_clock::now();
    const StoreCheckResult result = checkStoreInChildProcess(localStoreFolder(), objectBoxModelDefinition());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("store_check files=%d ms=%.0f %s\n", g_count, ms, result.sound ? "sound" : "damaged");
    g_hub->closeOrReopen(true);
    // After an opening, the first read that meets a database checks its pages once; the
    // same read again shows what the check added.
    const auto msOf = [](auto &&read) {
        const auto begun = std::chrono::steady_clock::now();
        read();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    };
    FileRepository &repository = *ServiceLocator::get<FileRepository>(*g_hub);
    const auto firstRead = [&] {
        if (!repository.box<File>().get(ObjectId(g_count / 2)) || !repository.findByCode(1000 + qint64(g_count / 3)))
            throw std::runtime_error("the files read after the opening are missing");
    };
    const double first = msOf(firstRead);
    const double again = msOf(firstRead);
    std::printf("first_read_after_opening files=%d first_ms=%.1f again_ms=%.3f\n", g_count, first, again);
    const auto [anonymous, file] = residentKinds();
    std::printf("resident_memory after reopening: own_mib=%.1f mapped_file_mib=%.1f\n", mebibytes(anonymous), mebibytes(file));
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    storeOwner(*g_hub);

    std::vector<File> files = makeFiles(g_count);
    const qint64 before = residentBytes();
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    const qint64 loaded = residentBytes();
    const auto [ownLoaded, fileLoaded] = residentKinds();
    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    std::printf("resident_memory after loading %d files: ours_mib=%.1f (of which the load added %.1f), "
                "with SQLite loaded too %.1f\n",
                g_count, mebibytes(loaded), mebibytes(loaded - before), mebibytes(residentBytes()));
    std::printf("resident_memory after loading, ours: own_mib=%.1f mapped_file_mib=%.1f (the store's pages, shared with "
                "the page cache)\n", mebibytes(ownLoaded), mebibytes(fileLoaded));
    std::printf("size_on_disk ours_mib=%.1f sqlite_mib=%.1f\n", mebibytes(bytesOf(localStoreFolder() + QStringLiteral("/data.mdb"))),
                mebibytes(bytesOf(g_folder->path() + QStringLiteral("/files.sqlite"))
                          + bytesOf(g_folder->path() + QStringLiteral("/files.sqlite-wal"))));
    g_filters = makeFilters();
    checkSamePages();
    measureStoreCheck();
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();

    // A round of the binder cases is twenty filters, tens of milliseconds; one of the broad
    // page is two pages, well under one. Each case gets rounds enough to last about as long,
    // or a handful of broad rounds would measure little but the caches the last case left.
    struct Case {
        const char *name;
        void (*ours)(benchmark::State &);
        void (*sqlite)(benchmark::State &);
        double goal;   // the ratio it should reach
        int quickRounds;
        int rounds;
    };
    const Case cases[] = {
        {"binder_first_page", pageOurs, pageSqlite, 4, 3, 10},
        {"binder_count", countOurs, countSqlite, 3, 3, 10},
        {"broad_first_page", broadPageOurs, broadPageSqlite, 4, 300, 1000},
    };
    for (const Case &c : cases) {
        for (bool ours : {true, false}) {
            const std::string name = std::string(c.name) + (ours ? "/ours" : "/sqlite");
            auto *benchmark = benchmark::RegisterBenchmark(name.c_str(), ours ? c.ours : c.sqlite);
            benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? c.quickRounds : c.rounds);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Case &c : cases)
        printCase(c.name, "ours", reporter.nanos(std::string(c.name) + "/ours"), reporter.nanos(std::string(c.name) + "/sqlite"), c.goal);
    printLoadAverage();
    std::fflush(stdout);
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
