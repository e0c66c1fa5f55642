// The object database against SQLite 3 on the same records and the same durability:
// ours syncs at every commit; SQLite runs WAL with synchronous=FULL. Both have indexes on
// the same columns and SQLite uses prepared statements.
//
//     bench_store [--quick] [--cold] [--rounds N] [Google Benchmark flags]
//
// 100 000 records, or 10 000 with --quick. Every case but the insert runs several rounds
// (--rounds, 5 by default) and reports their mean, so that one run's figure holds; the insert
// runs once, as a second would add a second set of records.
//
// Before measuring, each database inserts the records once into a scratch copy, so both run
// on memory the process already holds, as in a program that has been running a while; on a
// virtual machine a first touch of a memory page can cost tens of microseconds and would
// swamp the work itself. --cold skips that warm-up.
//
// Neither side has an index on the area or the districts, so the filtered count and the
// sorted page read the record of every candidate that the two type indexes leave (about one
// file in twenty): at 10 000 records the store sits in the processor's caches, at 100 000
// each of those reads waits on memory, which is why both figures fall with the size. The
// page walks the order index instead where its matches come soon enough.
//
// The ordered page is the first 100 records by autoCode, largest first, with no condition;
// the bounded page the same from autoCode 450 000 down (about half the records lie above).
//
// Beside SQLite, plain LMDB (LmdbBaseline.c) holds the same record bytes under the same keys
// and an order index of autoCode laid out as the store's: the get by id and the two pages
// are measured on it too, each read in a read transaction renewed as the store renews its
// own, so that the store's overhead over LMDB itself is measured in every run. LMDB hands
// out bytes; the "_in_place" cases read the store's records where they lie
// (StoredRecord) for the one field the others read, which is what the goal against LMDB
// is for, and the cases that decode whole objects are shown beside it.
//
// Prints one line per case: <case> objectdb_ns=<per op> sqlite_ns=<per op> ratio=<sqlite/objectdb>
// goal=<ratio wanted>; then per case read on LMDB too: <case> objectdb_ns=<per op>
// lmdb_ns=<per op> ratio=<objectdb/lmdb> and for the reads in place goal=<ratio at most>;
// then both databases' size on disk, the resident memory and the load average (on a busy
// machine pin it to one core: taskset -c N bench_store).

#include "BenchReport.h"
#include "LmdbBaseline.h"
#include "SqlitePlans.h"
#include "SqliteValues.h"
#include "SummaryReporter.h"

#include "objectdb/ObjectStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace dv;

// A record like a property file: 20 scalar fields, 4 texts and a text list.
struct BenchFile {
    qint64 id = 0;
    std::optional<QString> serverId;
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    qint64 date = 0;
    qint64 editDate = 0;
    qint64 viewCount = 0;
    bool isPrivate = false;
    bool draft = false;
    bool recycleBin = false;
    qint64 label = 0;
    qint64 autoCode = 0;
    std::optional<double> area;
    std::optional<double> home;
    std::optional<qint64> price1;
    std::optional<qint64> price2;
    std::optional<qint64> price3;
    std::optional<qint64> price4;
    std::optional<qint64> loan;
    std::optional<qint64> room;
    std::optional<qint64> totalPrice;
    std::optional<QString> description;
    std::optional<QString> address;
    std::optional<QString> customerName;
    std::optional<QStringList> districts;
};

struct BenchFile_ {
    static constexpr StringProperty<BenchFile> serverId{2};
    static constexpr IntegerProperty<BenchFile> tradeType{3};
    static constexpr IntegerProperty<BenchFile> propertyType{4};
    static constexpr IntegerProperty<BenchFile> autoCode{12};
    static constexpr DoubleProperty<BenchFile> area{13};
    static constexpr StringListProperty<BenchFile> districts{25};
};

ModelDefinition benchModel()
{
    quint64 uid = 7000;
    const auto next = [&](quint32 id) { return IdUid{id, ++uid}; };
    auto binding = EntityBinding<BenchFile>(QStringLiteral("BenchFile"), {1, 6000})
        .property(&BenchFile::id, QStringLiteral("id"), next(1), PropertyType::Long, PropertyFlags::id)
        .property(&BenchFile::serverId, QStringLiteral("serverId"), next(2), PropertyType::String,
                  PropertyFlags::uniqueHashIndex, {1, 9001})
        .property(&BenchFile::tradeType, QStringLiteral("tradeType"), next(3), PropertyType::Long,
                  PropertyFlags::valueIndex, {2, 9002})
        .property(&BenchFile::propertyType, QStringLiteral("propertyType"), next(4), PropertyType::Long,
                  PropertyFlags::valueIndex, {3, 9003})
        .property(&BenchFile::date, QStringLiteral("date"), next(5), PropertyType::Long)
        .property(&BenchFile::editDate, QStringLiteral("editDate"), next(6), PropertyType::Long)
        .property(&BenchFile::viewCount, QStringLiteral("viewCount"), next(7), PropertyType::Long)
        .property(&BenchFile::isPrivate, QStringLiteral("isPrivate"), next(8), PropertyType::Bool)
        .property(&BenchFile::draft, QStringLiteral("draft"), next(9), PropertyType::Bool)
        .property(&BenchFile::recycleBin, QStringLiteral("recycleBin"), next(10), PropertyType::Bool)
        .property(&BenchFile::label, QStringLiteral("label"), next(11), PropertyType::Long)
        .property(&BenchFile::autoCode, QStringLiteral("autoCode"), next(12), PropertyType::Long)
        .property(&BenchFile::area, QStringLiteral("area"), next(13), PropertyType::Double)
        .property(&BenchFile::home, QStringLiteral("home"), next(14), PropertyType::Double)
        .property(&BenchFile::price1, QStringLiteral("price1"), next(15), PropertyType::Long)
        .property(&BenchFile::price2, QStringLiteral("price2"), next(16), PropertyType::Long)
        .property(&BenchFile::price3, QStringLiteral("price3"), next(17), PropertyType::Long)
        .property(&BenchFile::price4, QStringLiteral("price4"), next(18), PropertyType::Long)
        .property(&BenchFile::loan, QStringLiteral("loan"), next(19), PropertyType::Long)
        .property(&BenchFile::room, QStringLiteral("room"), next(20), PropertyType::Long)
        .property(&BenchFile::totalPrice, QStringLiteral("totalPrice"), next(21), PropertyType::Long)
        .property(&BenchFile::description, QStringLiteral("description"), next(22), PropertyType::String)
        .property(&BenchFile::address, QStringLiteral("address"), next(23), PropertyType::String)
        .property(&BenchFile::customerName, QStringLiteral("customerName"), next(24), PropertyType::String)
        .property(&BenchFile::districts, QStringLiteral("districts"), next(25), PropertyType::StringVector)
        .lastProperty({25, uid});
    ModelDefinition model;
    model.add(binding).setLastEntity({1, 6000}).setLastIndex({3, 9003});
    // The order of the sorted page, indexed on both sides.
    model.orderIndex(BenchFile_::autoCode);
    return model;
}

// ---- the data

std::size_t g_count = 100000;
std::size_t g_reads = 100000;
constexpr int kQueries = 40;

QString districtName(int i) { return QStringLiteral("d%1").arg(i); }

std::vector<BenchFile> makeFiles(std::size_t count)
{
    std::mt19937_64 random(42);
    std::vector<BenchFile> files(count);
    const QString description = QStringLiteral("آپارتمان نوساز با نورگیر عالی، نزدیک مترو و پارک، ") ;
    for (std::size_t i = 0; i < count; ++i) {
        BenchFile &f = files[i];
        f.serverId = QStringLiteral("64f1a2b3c4d5e6f7%1").arg(i, 8, 10, QLatin1Char('0'));
        f.tradeType = qint64(1 + random() % 4);
        f.propertyType = qint64(50 + random() % 5);
        f.date = 1700000000000LL + qint64(random() % 100000000);
        f.editDate = f.date - 1000;
        f.viewCount = qint64(random() % 300);
        f.isPrivate = random() % 5 == 0;
        f.label = qint64(random() % 7);
        f.autoCode = qint64(1000 + random() % 900000);
        f.area = 50.0 + double(random() % 4500) / 10.0;
        f.home = 40.0 + double(random() % 3000) / 10.0;
        f.price1 = qint64(random() % 100000000);
        f.price2 = qint64(random() % 10000000000LL);
        f.room = qint64(random() % 5);
        if (f.tradeType == 2)
            f.totalPrice = *f.price2 + qint64(double(*f.price1) * 0.03);
        f.description = description + QString::number(i);
        f.address = QStringLiteral("تهران، خیابان ولیعصر، کوچه %1، پلاک %2").arg(i % 200).arg(i % 97);
        f.customerName = QStringLiteral("مشتری شماره %1").arg(i % 5000);
        QStringList districts;
        const int n = 1 + int(random() % 3);
        for (int k = 0; k < n; ++k)
            districts.append(districtName(int(random() % 10)));
        f.districts = districts;
    }
    return files;
}

struct Filter {
    qint64 tradeType;
    qint64 propertyType;
    double low;
    double high;
    QString district;
};

std::vector<Filter> makeFilters()
{
    std::vector<Filter> filters;
    for (int i = 0; i < kQueries; ++i)
        filters.push_back(Filter{1 + i % 4, 50 + (i / 4) % 5, 100.0, 400.0, districtName(i % 10)});
    return filters;
}

std::vector<std::size_t> randomIndexes(std::size_t reads, std::size_t count)
{
    std::mt19937_64 random(7);
    std::vector<std::size_t> out(reads);
    for (auto &index : out)
        index = std::size_t(random() % count);
    return out;
}

// ---- the two databases

QTemporaryDir *g_folder = nullptr;
QString g_suffix;
std::unique_ptr<ObjectStore> g_store;
sqlite3 *g_sqlite = nullptr;
std::vector<BenchFile> g_files;
std::vector<std::size_t> g_indexes;
std::vector<Filter> g_filters;
std::size_t g_checksum = 0;   // keeps results observable
LmdbBaseline *g_lmdb = nullptr;
std::vector<uint64_t> g_ids;   // g_indexes as the ids of the records
constexpr qint64 kPageBound = 450000;
constexpr int kPages = 40;

void sqliteExec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(g_sqlite, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(g_sqlite, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(g_sqlite));
    return statement;
}

const char kColumns[] = "serverId, tradeType, propertyType, date, editDate, viewCount, isPrivate, draft, recycleBin, "
                        "label, autoCode, area, home, price1, price2, price3, price4, loan, room, totalPrice, "
                        "description, address, customerName, districts";

// Lists are one text with the separator around every element, so an element test is instr.
QByteArray joinedDistricts(const QStringList &districts)
{
    QByteArray out("|");
    for (const auto &district : districts)
        out += district.toUtf8() + '|';
    return out;
}

// Reads a row of kColumns (after the id at column 0) into an object, as a repository would.
BenchFile readRow(sqlite3_stmt *statement)
{
    BenchFile f;
    f.id = sqlite3_column_int64(statement, 0);
    f.serverId = columnText(statement, 1);
    f.tradeType = sqlite3_column_int64(statement, 2);
    f.propertyType = sqlite3_column_int64(statement, 3);
    f.date = sqlite3_column_int64(statement, 4);
    f.editDate = sqlite3_column_int64(statement, 5);
    f.viewCount = sqlite3_column_int64(statement, 6);
    f.isPrivate = sqlite3_column_int64(statement, 7) != 0;
    f.draft = sqlite3_column_int64(statement, 8) != 0;
    f.recycleBin = sqlite3_column_int64(statement, 9) != 0;
    f.label = sqlite3_column_int64(statement, 10);
    f.autoCode = sqlite3_column_int64(statement, 11);
    f.area = columnReal(statement, 12);
    f.home = columnReal(statement, 13);
    f.price1 = columnInteger(statement, 14);
    f.price2 = columnInteger(statement, 15);
    f.price3 = columnInteger(statement, 16);
    f.price4 = columnInteger(statement, 17);
    f.loan = columnInteger(statement, 18);
    f.room = columnInteger(statement, 19);
    f.totalPrice = columnInteger(statement, 20);
    f.description = columnText(statement, 21);
    f.address = columnText(statement, 22);
    f.customerName = columnText(statement, 23);
    if (const auto joined = columnText(statement, 24)) {
        QStringList districts = joined->split(QLatin1Char('|'), Qt::SkipEmptyParts);
        f.districts = districts;
    }
    return f;
}

void openDatabases(const QString &suffix)
{
    g_suffix = suffix;
    g_store = std::make_unique<ObjectStore>(g_folder->filePath(QStringLiteral("objectdb") + suffix), benchModel());
    const QByteArray path = QFile::encodeName(g_folder->filePath(QStringLiteral("sqlite.db") + suffix));
    if (sqlite3_open(path.constData(), &g_sqlite) != SQLITE_OK)
        throw std::runtime_error("sqlite open");
    sqliteExec("PRAGMA journal_mode=WAL");
    sqliteExec("PRAGMA synchronous=FULL");
    sqliteExec("CREATE TABLE files (id INTEGER PRIMARY KEY, serverId TEXT, tradeType INTEGER NOT NULL, "
               "propertyType INTEGER NOT NULL, date INTEGER NOT NULL, editDate INTEGER NOT NULL, viewCount INTEGER NOT NULL, "
               "isPrivate INTEGER NOT NULL, draft INTEGER NOT NULL, recycleBin INTEGER NOT NULL, label INTEGER NOT NULL, "
               "autoCode INTEGER NOT NULL, area REAL, home REAL, price1 INTEGER, price2 INTEGER, price3 INTEGER, "
               "price4 INTEGER, loan INTEGER, room INTEGER, totalPrice INTEGER, description TEXT, address TEXT, "
               "customerName TEXT, districts TEXT)");
    sqliteExec("CREATE UNIQUE INDEX files_serverId ON files(serverId)");
    sqliteExec("CREATE INDEX files_tradeType ON files(tradeType)");
    sqliteExec("CREATE INDEX files_propertyType ON files(propertyType)");
    sqliteExec("CREATE INDEX files_autoCode ON files(autoCode)");
}

// ---- the cases

void insertObjectDb(std::vector<BenchFile> &files) { g_store->box<BenchFile>().putMany(files); }

void bulkInsertObjectDb(benchmark::State &state)
{
    std::vector<BenchFile> files = g_files;
    for (auto _ : state) {
        insertObjectDb(files);
        benchmark::DoNotOptimize(files.back().id);
    }
    state.counters["ops"] = double(g_count);
}

void insertSqlite(std::vector<BenchFile> &files)
{
    sqlite3_stmt *insert = prepare(
        "INSERT INTO files (serverId, tradeType, propertyType, date, editDate, viewCount, isPrivate, draft, recycleBin, "
        "label, autoCode, area, home, price1, price2, price3, price4, loan, room, totalPrice, description, address, "
        "customerName, districts) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    {
        sqliteExec("BEGIN");
        for (auto &f : files) {
            bindText(insert, 1, f.serverId);
            sqlite3_bind_int64(insert, 2, f.tradeType);
            sqlite3_bind_int64(insert, 3, f.propertyType);
            sqlite3_bind_int64(insert, 4, f.date);
            sqlite3_bind_int64(insert, 5, f.editDate);
            sqlite3_bind_int64(insert, 6, f.viewCount);
            sqlite3_bind_int64(insert, 7, f.isPrivate);
            sqlite3_bind_int64(insert, 8, f.draft);
            sqlite3_bind_int64(insert, 9, f.recycleBin);
            sqlite3_bind_int64(insert, 10, f.label);
            sqlite3_bind_int64(insert, 11, f.autoCode);
            bindOptional(insert, 12, f.area);
            bindOptional(insert, 13, f.home);
            bindOptional(insert, 14, f.price1);
            bindOptional(insert, 15, f.price2);
            bindOptional(insert, 16, f.price3);
            bindOptional(insert, 17, f.price4);
            bindOptional(insert, 18, f.loan);
            bindOptional(insert, 19, f.room);
            bindOptional(insert, 20, f.totalPrice);
            bindText(insert, 21, f.description);
            bindText(insert, 22, f.address);
            bindText(insert, 23, f.customerName);
            if (f.districts) {
                const QByteArray joined = joinedDistricts(*f.districts);
                sqlite3_bind_text(insert, 24, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(insert, 24);
            }
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(g_sqlite));
            sqlite3_reset(insert);
            f.id = sqlite3_last_insert_rowid(g_sqlite);
        }
        sqliteExec("COMMIT");
    }
    sqlite3_finalize(insert);
}

void bulkInsertSqlite(benchmark::State &state)
{
    std::vector<BenchFile> files = g_files;
    for (auto _ : state) {
        insertSqlite(files);
        benchmark::DoNotOptimize(files.back().id);
    }
    state.counters["ops"] = double(g_count);
}

void warmUp()
{
    std::vector<BenchFile> ours = g_files;
    insertObjectDb(ours);
    std::vector<BenchFile> theirs = g_files;
    insertSqlite(theirs);
}

void getByIdObjectDb(benchmark::State &state)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (std::size_t index : g_indexes) {
            const auto file = box.get(ObjectId(index + 1));
            g_checksum += std::size_t(file->autoCode);
        }
    }
    state.counters["ops"] = double(g_indexes.size());
}

void getByIdSqlite(benchmark::State &state)
{
    const std::string sql = std::string("SELECT id, ") + kColumns + " FROM files WHERE id = ?";
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state) {
        for (std::size_t index : g_indexes) {
            sqlite3_bind_int64(select, 1, qint64(index + 1));
            if (sqlite3_step(select) != SQLITE_ROW)
                throw std::runtime_error("row missing");
            const BenchFile file = readRow(select);
            g_checksum += std::size_t(file.autoCode);
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_indexes.size());
}

// The baseline holds what the store holds once the insert case has run.
void fillLmdb()
{
    if (g_lmdb)
        return;
    const QString folder = g_folder->filePath(QStringLiteral("lmdb") + g_suffix);
    QDir().mkpath(folder);
    g_lmdb = lmdbBaselineOpen(QFile::encodeName(folder).constData());
    if (!g_lmdb || lmdbBaselineBegin(g_lmdb) != 0)
        throw std::runtime_error("lmdb baseline open");
    auto box = g_store->box<BenchFile>();
    for (ObjectId id = 1; id <= ObjectId(g_count); ++id) {
        const auto record = box.recordBytes(id);
        if (!record)
            throw std::runtime_error("a record is missing");
        const auto file = box.get(id);
        if (lmdbBaselinePutRecord(g_lmdb, quint64(id), record->constData(), std::size_t(record->size())) != 0
            || lmdbBaselinePutOrder(g_lmdb, file->autoCode, quint64(id)) != 0)
            throw std::runtime_error("lmdb baseline put");
    }
    if (lmdbBaselineCommit(g_lmdb) != 0)
        throw std::runtime_error("lmdb baseline commit");
    for (std::size_t index : g_indexes)
        g_ids.push_back(uint64_t(index + 1));
}

// The same gets, each record read in place for the field the others read.
void getInPlaceObjectDb(benchmark::State &state)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (std::size_t index : g_indexes) {
            const auto code = box.read(ObjectId(index + 1), [](const StoredRecord<BenchFile> &file) {
                return file.get(BenchFile_::autoCode).value_or(0);
            });
            g_checksum += std::size_t(code.value_or(0));
        }
    }
    state.counters["ops"] = double(g_indexes.size());
}

void getByIdLmdb(benchmark::State &state)
{
    fillLmdb();
    for (auto _ : state)
        g_checksum += lmdbBaselineGetEach(g_lmdb, g_ids.data(), g_ids.size());
    state.counters["ops"] = double(g_ids.size());
}

void lookupObjectDb(benchmark::State &state)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (std::size_t index : g_indexes) {
            const auto file = box.query(BenchFile_::serverId.equals(*g_files[index].serverId)).build().findFirst();
            g_checksum += std::size_t(file->autoCode);
        }
    }
    state.counters["ops"] = double(g_indexes.size());
}

void lookupSqlite(benchmark::State &state)
{
    const std::string sql = std::string("SELECT id, ") + kColumns + " FROM files WHERE serverId = ?";
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state) {
        for (std::size_t index : g_indexes) {
            bindText(select, 1, g_files[index].serverId);
            if (sqlite3_step(select) != SQLITE_ROW)
                throw std::runtime_error("row missing");
            const BenchFile file = readRow(select);
            g_checksum += std::size_t(file.autoCode);
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_indexes.size());
}

Condition<BenchFile> filterCondition(const Filter &filter)
{
    return BenchFile_::tradeType.equals(filter.tradeType) & BenchFile_::propertyType.equals(filter.propertyType)
           & BenchFile_::area.between(filter.low, filter.high) & BenchFile_::districts.containsElement(filter.district);
}

const char kFilterSql[] = " FROM files WHERE tradeType = ? AND propertyType = ? AND area BETWEEN ? AND ? "
                          "AND instr(districts, ?) > 0";

void bindFilter(sqlite3_stmt *statement, const Filter &filter)
{
    sqlite3_bind_int64(statement, 1, filter.tradeType);
    sqlite3_bind_int64(statement, 2, filter.propertyType);
    sqlite3_bind_double(statement, 3, filter.low);
    sqlite3_bind_double(statement, 4, filter.high);
    const QByteArray element = "|" + filter.district.toUtf8() + "|";
    sqlite3_bind_text(statement, 5, element.constData(), int(element.size()), SQLITE_TRANSIENT);
}

void pageObjectDb(benchmark::State &state)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (const Filter &filter : g_filters) {
            auto query = box.query(filterCondition(filter)).order(BenchFile_::autoCode, OrderFlag::descending).build();
            const auto page = query.limit(100).find();
            g_checksum += page.size();
        }
    }
    state.counters["ops"] = double(g_filters.size());
}

void pagesSqlite(sqlite3_stmt *select)
{
    for (const Filter &filter : g_filters) {
        bindFilter(select, filter);
        std::vector<BenchFile> page;
        while (sqlite3_step(select) == SQLITE_ROW)
            page.push_back(readRow(select));
        g_checksum += page.size();
        sqlite3_reset(select);
    }
}

void pageSqlite(benchmark::State &state)
{
    const std::string sql = fastestSql(g_sqlite, "filtered_sorted_page",
                                       std::string("SELECT id, ") + kColumns + kFilterSql + " ORDER BY autoCode DESC, id LIMIT 100",
                                       {"files_autoCode", "files_tradeType", "files_propertyType"}, pagesSqlite);
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state)
        pagesSqlite(select);
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_filters.size());
}

// The first page of the order index, read as a list reads it, without a condition or
// bounded by the ordered property itself.
void orderedPagesObjectDb(benchmark::State &state, bool bounded)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            auto builder = bounded ? box.query(BenchFile_::autoCode.lessOrEqual(kPageBound)) : box.query();
            auto query = builder.order(BenchFile_::autoCode, OrderFlag::descending).build();
            const auto page = query.limit(100).find();
            if (page.size() != 100 || (bounded && page.front().autoCode > kPageBound))
                throw std::runtime_error("a wrong ordered page");
            g_checksum += std::size_t(page.front().autoCode);
        }
    }
    state.counters["ops"] = kPages;
}
void orderedPageObjectDb(benchmark::State &state) { orderedPagesObjectDb(state, false); }
void boundedPageObjectDb(benchmark::State &state) { orderedPagesObjectDb(state, true); }

// The same pages, each row read in place for the field the others read.
void inPlacePagesObjectDb(benchmark::State &state, bool bounded)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            auto builder = bounded ? box.query(BenchFile_::autoCode.lessOrEqual(kPageBound)) : box.query();
            auto query = builder.order(BenchFile_::autoCode, OrderFlag::descending).build();
            std::size_t rows = 0;
            query.limit(100).read([&](const StoredRecord<BenchFile> &file) {
                g_checksum += std::size_t(file.get(BenchFile_::autoCode).value_or(0));
                ++rows;
            });
            if (rows != 100)
                throw std::runtime_error("a wrong ordered page");
        }
    }
    state.counters["ops"] = kPages;
}
void orderedPageInPlaceObjectDb(benchmark::State &state) { inPlacePagesObjectDb(state, false); }
void boundedPageInPlaceObjectDb(benchmark::State &state) { inPlacePagesObjectDb(state, true); }

void orderedPagesSqlite(benchmark::State &state, bool bounded)
{
    const std::string sql = std::string("SELECT id, ") + kColumns + " FROM files"
                          + (bounded ? " WHERE autoCode <= ?1" : "") + " ORDER BY autoCode DESC, id LIMIT 100";
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            if (bounded)
                sqlite3_bind_int64(select, 1, kPageBound);
            std::vector<BenchFile> page;
            while (sqlite3_step(select) == SQLITE_ROW)
                page.push_back(readRow(select));
            g_checksum += page.size();
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    state.counters["ops"] = kPages;
}
void orderedPageSqlite(benchmark::State &state) { orderedPagesSqlite(state, false); }
void boundedPageSqlite(benchmark::State &state) { orderedPagesSqlite(state, true); }

void orderedPagesLmdb(benchmark::State &state, bool bounded)
{
    fillLmdb();
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i)
            g_checksum += lmdbBaselineWalkOrder(g_lmdb, 100, 1, bounded ? 1 : 0, kPageBound);
    }
    state.counters["ops"] = kPages;
}
void orderedPageLmdb(benchmark::State &state) { orderedPagesLmdb(state, false); }
void boundedPageLmdb(benchmark::State &state) { orderedPagesLmdb(state, true); }

void countObjectDb(benchmark::State &state)
{
    auto box = g_store->box<BenchFile>();
    for (auto _ : state) {
        for (const Filter &filter : g_filters)
            g_checksum += box.query(filterCondition(filter)).build().count();
    }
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
    const std::string sql = fastestSql(g_sqlite, "filtered_count", std::string("SELECT count(*)") + kFilterSql,
                                       {"files_tradeType", "files_propertyType"}, countsSqlite);
    sqlite3_stmt *select = prepare(sql.c_str());
    for (auto _ : state)
        countsSqlite(select);
    sqlite3_finalize(select);
    state.counters["ops"] = double(g_filters.size());
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args;
    bool cold = false;
    int rounds = 5;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0) {
            cold = true;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            g_count = 10000;
            g_reads = 10000;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Freed memory stays with the process for reuse instead of going back to the system.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);

    g_folder = new QTemporaryDir();
    g_files = makeFiles(g_count);
    g_indexes = randomIndexes(g_reads, g_count);
    g_filters = makeFilters();
    if (!cold) {
        openDatabases(QStringLiteral("-warmup"));
        warmUp();
        g_store.reset();
        sqlite3_close(g_sqlite);
        g_sqlite = nullptr;
    }
    openDatabases(QString());

    using Run = void (*)(benchmark::State &);
    struct Case {
        const char *name;
        Run objectdb;
        Run sqlite;     // may be none: against LMDB alone
        Run lmdb;       // may be none
        bool once;
        double goal;    // the ratio over SQLite it should reach
    };
    const Case cases[] = {
        {"bulk_insert", bulkInsertObjectDb, bulkInsertSqlite, nullptr, true, 3},
        {"get_by_id", getByIdObjectDb, getByIdSqlite, getByIdLmdb, false, 4},
        {"unique_string_lookup", lookupObjectDb, lookupSqlite, nullptr, false, 4},
        {"filtered_sorted_page", pageObjectDb, pageSqlite, nullptr, false, 4},
        {"filtered_count", countObjectDb, countSqlite, nullptr, false, 8},
        {"ordered_page", orderedPageObjectDb, orderedPageSqlite, orderedPageLmdb, false, 4},
        {"bounded_ordered_page", boundedPageObjectDb, boundedPageSqlite, boundedPageLmdb, false, 4},
        // Read in place, against LMDB alone.
        {"get_by_id_in_place", getInPlaceObjectDb, nullptr, getByIdLmdb, false, 0},
        {"ordered_page_in_place", orderedPageInPlaceObjectDb, nullptr, orderedPageLmdb, false, 0},
        {"bounded_ordered_page_in_place", boundedPageInPlaceObjectDb, nullptr, boundedPageLmdb, false, 0},
    };
    // The store at most this much slower than LMDB on the same reads.
    constexpr double kLmdbGoal = 2;
    for (const Case &c : cases) {
        for (const auto &[side, run] : {std::pair{"/objectdb", c.objectdb}, std::pair{"/sqlite", c.sqlite},
                                        std::pair{"/lmdb", c.lmdb}}) {
            if (!run)
                continue;
            const std::string name = std::string(c.name) + side;
            auto *benchmark = benchmark::RegisterBenchmark(name.c_str(), run);
            benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
            // Inserting twice would add a second set of records.
            benchmark->Iterations(c.once ? 1 : rounds);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const Case &c : cases) {
        if (c.sqlite) {
            printCase(c.name, "objectdb", reporter.nanos(std::string(c.name) + "/objectdb"),
                      reporter.nanos(std::string(c.name) + "/sqlite"), c.goal);
        }
    }
    // Against LMDB: the reads in place have the goal; the whole objects decoded are shown beside.
    for (const Case &c : cases) {
        if (!c.lmdb)
            continue;
        const double ours = reporter.nanos(std::string(c.name) + "/objectdb");
        const double lmdb = reporter.nanos(std::string(c.name) + "/lmdb");
        const double ratio = lmdb > 0 ? ours / lmdb : 0.0;
        if (c.sqlite) {
            std::printf("%s objectdb_ns=%.0f lmdb_ns=%.0f ratio=%.2f (objects decoded)\n", c.name, ours, lmdb, ratio);
        } else {
            std::printf("%s objectdb_ns=%.0f lmdb_ns=%.0f ratio=%.2f goal<=%.0f %s\n", c.name, ours, lmdb, ratio, kLmdbGoal,
                        lmdb > 0 && ratio <= kLmdbGoal ? "met" : "missed");
        }
    }
    // A range on the ordered property seeks to its bound: its page costs about what the
    // unbounded one does.
    const double unbounded = reporter.nanos("ordered_page/objectdb");
    const double bounded = reporter.nanos("bounded_ordered_page/objectdb");
    std::printf("bounded_ordered_page objectdb_ns=%.0f unbounded_ns=%.0f ratio=%.2f goal<=2 %s\n", bounded, unbounded,
                unbounded > 0 ? bounded / unbounded : 0.0, unbounded > 0 && bounded <= 2 * unbounded ? "met" : "missed");
    // Both hold the same records once, after the insert case.
    std::printf("size_on_disk objectdb_mib=%.1f sqlite_mib=%.1f (%zu records)\n",
                mebibytes(bytesOf(g_folder->filePath(QStringLiteral("objectdb") + g_suffix))),
                mebibytes(bytesOf(g_folder->filePath(QStringLiteral("sqlite.db") + g_suffix))
                          + bytesOf(g_folder->filePath(QStringLiteral("sqlite.db") + g_suffix + QStringLiteral("-wal")))),
                g_count);
    std::printf("resident_memory_mib=%.1f (both databases open, records in memory)\n", mebibytes(residentBytes()));
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured (%zu records, %d rounds a case)\n", load[0], g_count, rounds);
    std::fflush(stdout);
    lmdbBaselineClose(g_lmdb);
    g_store.reset();
    sqlite3_close(g_sqlite);
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
