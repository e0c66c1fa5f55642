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
// same columns. Both databases are warm: the files are inserted before measuring.
//
// A broad list (every file of one trade type, newest edit first) shows the first page read
// in order from the order index. Before measuring it prints the resident memory after the
// load, both databases' size on disk and the time of the full store check.
//
// Prints one line per case: <case> ours_ns=<per page> sqlite_ns=<per page> ratio=<sqlite/ours>
// goal=<ratio wanted>

#include "BenchReport.h"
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

namespace {

int g_count = 100000;
bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
sqlite3 *g_sqlite = nullptr;
ObjectId g_account = 0;
std::size_t g_checksum = 0;

const std::array<const char *, 24> kDistricts{
    "سعادت‌آباد", "ونک",       "پونک",   "تهرانپارس", "نیاوران", "شهرک غرب", "جردن",   "یوسف‌آباد",
    "پاسداران",  "ستارخان",    "جنت‌آباد", "نارمک",     "اکباتان", "امیرآباد", "قیطریه", "زعفرانیه",
    "الهیه",     "شهرآرا",     "گیشا",    "مرزداران",  "تجریش",  "فرمانیه",  "اقدسیه", "ولنجک",
};
const std::array<const char *, 8> kNames{"علی رضایی",  "مریم احمدی", "حسین کریمی", "زهرا موسوی",
                                         "رضا محمدی", "سارا کریمی", "امید صالحی", "نسرین فرهادی"};
const std::array<const char *, 6> kStreets{"خیابان سرو غربی", "بلوار فرحزادی", "خیابان ولیعصر",
                                           "کوچه بهار", "بلوار دریا", "خیابان گلستان"};

QString districtId(int index) { return QStringLiteral("d-%1").arg(index, 2, 10, QLatin1Char('0')); }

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

// Files as they come from an agency: mostly sale and rent offers and requests, flats first.
std::vector<File> makeFiles(int count)
{
    std::mt19937_64 random(42);
    const auto pick = [&](qint64 below) { return qint64(random() % quint64(below)); };
    const qint64 now = 1735000000000;
    std::vector<File> files(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        File &file = files[std::size_t(i)];
        file.serverId = QStringLiteral("65f%1").arg(i, 21, 16, QLatin1Char('0'));
        const qint64 tradeRoll = pick(100);
        file.tradeType = tradeRoll < 35 ? 1 : tradeRoll < 60 ? 2 : tradeRoll < 70 ? 5 : tradeRoll < 80 ? 6
                         : tradeRoll < 85 ? 3 : tradeRoll < 90 ? 4 : 9 + pick(8);
        const qint64 propertyRoll = pick(100);
        file.propertyType = propertyRoll < 55 ? 1 : propertyRoll < 70 ? 2 : propertyRoll < 80 ? 3 : 4 + pick(3);
        file.user.setTargetId(g_account);
        file.date = now - pick(3LL * 365 * 86400000);
        file.editDate = file.date + pick(30LL * 86400000);
        file.createDate = file.date;
        file.viewCount = pick(400);
        file.isPrivate = pick(100) < 5;
        file.draft = pick(100) < 1;
        file.recycleBin = pick(100) < 3;
        file.label = pick(7);
        file.autoCode = 1000 + i;
        const int first = int(pick(qint64(kDistricts.size())));
        file.districts = QStringList{districtId(first)};
        file.districtNames = QString::fromUtf8(kDistricts[std::size_t(first)]) + QStringLiteral("#,#,#,#");
        if (pick(4) == 0) {
            const int second = int(pick(qint64(kDistricts.size())));
            file.districts->append(districtId(second));
            *file.districtNames += QString::fromUtf8(kDistricts[std::size_t(second)]) + QStringLiteral("#,#,#,#");
        }
        const bool rent = file.tradeType == 2 || file.tradeType == 6 || file.tradeType == 10 || file.tradeType == 14;
        if (rent) {
            file.price1 = (50 + pick(3000)) * 1000000;
            file.price2 = (5 + pick(150)) * 1000000;
            file.totalPrice = qint64(double(*file.price1) * 0.03 + double(*file.price2));
        } else {
            file.price1 = (2 + pick(60)) * 1000000000;
            file.price2 = *file.price1 / (60 + pick(200));
        }
        file.area = double(40 + pick(360));
        file.home = *file.area * 0.9;
        file.room = pick(6);
        file.address = QString::fromUtf8(kStreets[std::size_t(pick(qint64(kStreets.size())))])
                       + QStringLiteral("، پلاک %1").arg(1 + pick(200));
        file.description = QStringLiteral("آپارتمان %1 متری، %2 خواب، نورگیر و بازسازی شده").arg(*file.area).arg(*file.room);
        file.customerName = QString::fromUtf8(kNames[std::size_t(pick(qint64(kNames.size())))]);
        file.customerMobile = QStringLiteral("0912%1").arg(pick(10000000), 7, 10, QLatin1Char('0'));
        file.toggles = QStringList{QStringLiteral("joints.%1").arg(250 + pick(10)), QStringLiteral("parking.%1").arg(pick(3)),
                                   QStringLiteral("condition.%1").arg(700 + pick(5))};
        file.notSeen = QStringList();
        file.adStatus = AdStatus::unpublished;
    }
    return files;
}

// ---- SQLite

void check(int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(g_sqlite));
}

void exec(const char *sql) { check(sqlite3_exec(g_sqlite, sql, nullptr, nullptr, nullptr), sql); }

sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(g_sqlite, sql, -1, &statement, nullptr), sql);
    return statement;
}

// Lists are stored as "|a|b|" so that an element is found as "|a|".
QByteArray listText(const std::optional<QStringList> &list)
{
    if (!list)
        return {};
    return (QLatin1Char('|') + list->join(QLatin1Char('|')) + QLatin1Char('|')).toUtf8();
}

constexpr const char *kColumns =
    "serverId, userId, agentId, tradeType, propertyType, date, editDate, createDate, viewCount, isPrivate, draft, "
    "recycleBin, label, pin, notSeen, documents, districts, districtNames, hashtagNames, autoCode, manualCode, "
    "description, address, cover, area, home, price1, price2, price3, price4, loan, room, customerName, "
    "customerMobile, toggles, adStatus, totalPrice";

void openSqlite(const QString &path)
{
    check(sqlite3_open(path.toUtf8().constData(), &g_sqlite), "open");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE files (id INTEGER PRIMARY KEY, serverId TEXT UNIQUE, userId INTEGER, agentId INTEGER, "
         "tradeType INTEGER, propertyType INTEGER, date INTEGER, editDate INTEGER, createDate INTEGER, "
         "viewCount INTEGER, isPrivate INTEGER, draft INTEGER, recycleBin INTEGER, label INTEGER, pin TEXT, "
         "notSeen TEXT, documents TEXT, districts TEXT, districtNames TEXT, hashtagNames TEXT, autoCode INTEGER, "
         "manualCode TEXT, description TEXT, address TEXT, cover TEXT, area REAL, home REAL, price1 INTEGER, "
         "price2 INTEGER, price3 INTEGER, price4 INTEGER, loan INTEGER, room INTEGER, customerName TEXT, "
         "customerMobile TEXT, toggles TEXT, adStatus INTEGER, totalPrice INTEGER)");
    exec("CREATE INDEX files_tradeType ON files(tradeType)");
    exec("CREATE INDEX files_propertyType ON files(propertyType)");
    exec("CREATE INDEX files_userId ON files(userId)");
    exec("CREATE INDEX files_agentId ON files(agentId)");
    // The order indexes ours keeps: the sort fields of the file lists.
    for (const char *column : {"editDate", "date", "autoCode", "home", "area", "room", "price2", "price1"}) {
        const std::string sql = std::string("CREATE INDEX files_") + column + " ON files(" + column + ")";
        exec(sql.c_str());
    }
}

void insertSqlite(const std::vector<File> &files)
{
    const QByteArray sql = QByteArray("INSERT INTO files (id, ") + kColumns
                           + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt *insert = prepare(sql.constData());
    exec("BEGIN");
    for (const File &file : files) {
        int n = 1;
        sqlite3_bind_int64(insert, n++, file.id);
        bindText(insert, n++, file.serverId);
        sqlite3_bind_int64(insert, n++, file.user.targetId());
        sqlite3_bind_int64(insert, n++, file.agent.targetId());
        sqlite3_bind_int64(insert, n++, file.tradeType);
        sqlite3_bind_int64(insert, n++, file.propertyType);
        sqlite3_bind_int64(insert, n++, file.date);
        sqlite3_bind_int64(insert, n++, file.editDate);
        bindOptional(insert, n++, file.createDate);
        sqlite3_bind_int64(insert, n++, file.viewCount);
        sqlite3_bind_int(insert, n++, file.isPrivate);
        sqlite3_bind_int(insert, n++, file.draft);
        sqlite3_bind_int(insert, n++, file.recycleBin);
        sqlite3_bind_int64(insert, n++, file.label);
        for (const auto *list : {&file.pin, &file.notSeen, &file.documents, &file.districts}) {
            const QByteArray bytes = listText(*list);
            if (*list)
                sqlite3_bind_text(insert, n++, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, n++);
        }
        bindText(insert, n++, file.districtNames);
        bindText(insert, n++, file.hashtagNames);
        sqlite3_bind_int64(insert, n++, file.autoCode);
        bindText(insert, n++, file.manualCode);
        bindText(insert, n++, file.description);
        bindText(insert, n++, file.address);
        bindText(insert, n++, file.cover);
        bindOptional(insert, n++, file.area);
        bindOptional(insert, n++, file.home);
        bindOptional(insert, n++, file.price1);
        bindOptional(insert, n++, file.price2);
        bindOptional(insert, n++, file.price3);
        bindOptional(insert, n++, file.price4);
        bindOptional(insert, n++, file.loan);
        bindOptional(insert, n++, file.room);
        bindText(insert, n++, file.customerName);
        bindText(insert, n++, file.customerMobile);
        const QByteArray toggles = listText(file.toggles);
        sqlite3_bind_text(insert, n++, toggles.constData(), int(toggles.size()), SQLITE_TRANSIENT);
        bindOptional(insert, n++, file.dbAdStatus());
        bindOptional(insert, n++, file.totalPrice);
        check(sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    exec("COMMIT");
    sqlite3_finalize(insert);
    exec("ANALYZE");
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

void pageOurs(benchmark::State &state)
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (auto _ : state) {
        for (const Filter &filter : g_filters) {
            const auto page = files->querySortedFiles(criteriaOf(filter), std::nullopt, QStringLiteral("_id"),
                                                      QStringLiteral("desc"), 1, filter.propertyType, filter.tradeType);
            g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
        }
    }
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
void broadPageOurs(benchmark::State &state)
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (auto _ : state) {
        for (qint64 trade : {1, 2}) {
            const auto page = files->querySortedFiles({}, std::nullopt, QStringLiteral("_id"), QStringLiteral("desc"), 1,
                                                      std::nullopt, trade);
            g_checksum += page.size() + std::size_t(page.empty() ? 0 : page.front().autoCode);
        }
    }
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
void countOurs(benchmark::State &state)
{
    const auto files = ServiceLocator::get<FileRepository>(*g_hub);
    for (auto _ : state) {
        for (const Filter &filter : g_filters)
            g_checksum += files->countFiles(criteriaOf(filter), filter.propertyType, filter.tradeType);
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

// The full check a start after an abnormal end runs, in its child process.
void measureStoreCheck()
{
    g_hub->closeOrReopen(false);
    const auto started = std::chrono::steady_clock::now();
    const StoreCheckResult result = checkStoreInChildProcess(localStoreFolder(), objectBoxModelDefinition());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("store_check files=%d ms=%.0f %s\n", g_count, ms, result.sound ? "sound" : "damaged");
    g_hub->closeOrReopen(true);
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    User owner;
    owner.serverId = QStringLiteral("u-aftab");
    owner.fullName = QStringLiteral("املاک آفتاب");
    owner.userType = UserType::user;
    owner.current = true;
    users->save(owner);
    g_account = owner.id;

    std::vector<File> files = makeFiles(g_count);
    const qint64 before = residentBytes();
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    const qint64 loaded = residentBytes();
    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    std::printf("resident_memory after loading %d files: ours_mib=%.1f (of which the load added %.1f), "
                "with SQLite loaded too %.1f\n",
                g_count, mebibytes(loaded), mebibytes(loaded - before), mebibytes(residentBytes()));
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

    struct Case {
        const char *name;
        void (*ours)(benchmark::State &);
        void (*sqlite)(benchmark::State &);
        double goal;   // the ratio it should reach
    };
    const Case cases[] = {
        {"binder_first_page", pageOurs, pageSqlite, 4},
        {"binder_count", countOurs, countSqlite, 3},
        {"broad_first_page", broadPageOurs, broadPageSqlite, 4},
    };
    for (const Case &c : cases) {
        for (bool ours : {true, false}) {
            const std::string name = std::string(c.name) + (ours ? "/ours" : "/sqlite");
            auto *benchmark = benchmark::RegisterBenchmark(name.c_str(), ours ? c.ours : c.sqlite);
            benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? 3 : 10);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Case &c : cases)
        printCase(c.name, "ours", reporter.nanos(std::string(c.name) + "/ours"), reporter.nanos(std::string(c.name) + "/sqlite"), c.goal);
    std::fflush(stdout);
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
