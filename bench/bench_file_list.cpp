// A filtered file list as its state holder loads it: the 19 property-type tabs with their
// counts and the first page, for the agency's owner and for an agent limited to 20 of the
// agency's 40 binders; then the next pages. The owner's load runs beside SQLite 3 doing
// the same counts and page on the same files with the same indexes.
//
//     bench_file_list [--quick] [Google Benchmark flags]
//
// 100 000 files of one agency: sale, rent and their requests, property types 50 to 68.
// Prints one line per case: <case> ours_ns=<per op> [sqlite_ns=<per op> ratio=<sqlite/ours>]
// goal=<what it should reach>.

#include "BenchArgs.h"
#include "SqliteValues.h"
#include "SummaryReporter.h"

#include "common/state/PageEventRegistry.h"
#include "files/list/FileListBloc.h"
#include "platform/KnownFolders.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "services/files/FileListArgs.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/FormToggle.h"
#include "store/entities/User.h"

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

using namespace dv;

namespace {

// Times how long the file list takes to open and to page, by driving FileListBloc against a filled
// store, and runs equivalent SQL on an SQLite copy of the same files. setUp fills the globals once
// in a temporary folder, and each case then reads them: the store, the session, the event
// registry, the SQLite handle and the two users. The cases that go through the bloc first sign in
// the user they need, so they don't depend on the order they run in. The results go into
// g_checksum, and main turns the reported times into lines with a goal.
constexpr int kFiles = 100000;
constexpr int kBinders = 40;
// The first of kTypes consecutive codes, 50 to 68. The files, binders, toggles and SQLite loops
// all derive their types from these two constants, so the data and the queries change together.
constexpr qint64 kFirstType = 50;
constexpr int kTypes = 19;

bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
PageEventRegistry g_bus;
sqlite3 *g_sqlite = nullptr;
// setUp saves both users, and g_owner.id is then used as the agent's parent, as the owner of each
// file and as the user bound in the SQL, so the owner has to be saved before the rest.
User g_owner;
User g_agent;
// Sums up counts and page sizes so that the measured work has a result that is used. main exits
// with 1 if it is still zero at the end.
std::size_t g_checksum = 0;

// Marks one of the two users as current, clears the mark on the other, saves both and then has the
// store reload its current user. The choice is made by comparing addresses, so the argument must
// be g_owner or g_agent itself; a copy would leave neither marked.
void signInAs(User &user)
{
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    for (User *other : {&g_owner, &g_agent}) {
        other->current = other == &user;
        users->save(*other);
    }
    g_hub->reloadCurrentUser();
}

std::vector<File> makeFiles()
{
    // The fixed seed gives the same files on each run. The draws share one sequence, so adding,
    // removing or reordering a pick call changes the values of the files that follow.
    std::mt19937_64 random(42);
    const auto pick = [&](qint64 below) { return qint64(random() % quint64(below)); };
    std::vector<File> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        File &file = files[std::size_t(i)];
        // Pads the index to 21 hex digits after the three-character prefix, which makes a distinct
        // id of 24 characters: index 255 ends in "ff" after 19 zeros.
        file.serverId = QStringLiteral("65f%1").arg(i, 21, 16, QLatin1Char('0'));
        const qint64 roll = pick(100);
        // A roll of 0 to 39 gives trade 1, 40 to 69 gives 2, 70 to 84 gives 5 and the rest give 6,
        // so about 40, 30, 15 and 15 percent. Trade 1 spread over 19 types leaves roughly 2 100
        // files for each type, far more than the 100 of a first page.
        file.tradeType = roll < 40 ? 1 : roll < 70 ? 2 : roll < 85 ? 5 : 6;
        file.propertyType = kFirstType + pick(kTypes);
        file.user.setTargetId(g_owner.id);
        file.date = 1735000000000 - pick(3LL * 365 * 86400000);
        file.editDate = file.date;
        file.recycleBin = pick(100) < 3;
        file.autoCode = 1000 + i;
        file.price1 = (2 + pick(60)) * 1000000000;
        // Derived from price1, which is 2 to 61 thousand million, by dividing by 60 to 259. price1
        // therefore has to be set first.
        file.price2 = *file.price1 / (60 + pick(200));
        file.address = QStringLiteral("خیابان ولیعصر، پلاک %1").arg(1 + pick(200));
        file.description = QStringLiteral("آپارتمان نورگیر و بازسازی شده");
        file.districts = QStringList{QStringLiteral("d-%1").arg(pick(24))};
    }
    return files;
}

// 40 binders, one per trade (sale, rent) and property type; the agent may open the first 20.
void makeBinders()
{
    const auto binders = ServiceLocator::get<BinderRepository>(*g_hub);
    std::string ids;
    for (int i = 0; i < kBinders; ++i) {
        const std::string id = "b-" + std::to_string(i);
        // The trade alternates with i and the type moves on every second binder: i = 3 gives "b-3"
        // with trade 2 and type 51. The first 20 binders cover types 50 to 59 in both trades, and
        // i = 38 and 39 come round to type 50 again.
        const std::string record = R"({"_id":")" + id + R"(","trade_ref":)" + std::to_string(1 + i % 2)
                                   + R"(,"property_ref":)" + std::to_string(kFirstType + (i / 2) % kTypes)
                                   + R"(,"color":3,"access":)" + (i < 20 ? R"(["a-1"])" : "[]") + "}";
        binders->upsertFromJson(boost::json::parse(record).as_object());
        ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    }
    // The shelf names all 40 binders and is open to the agent, so what separates the agent's
    // binders from the others is the access list on each binder.
    ServiceLocator::get<ShelfRepository>(*g_hub)->upsertFromJson(
        boost::json::parse(R"({"_id":"s-1","name":"کمد","type":1,"access":["a-1"],"dravonel":[)" + ids + "]}")
            .as_object());
}

// ---- SQLite: the columns a list reads, the indexes ours keeps.

void check(int rc, const char *what)
{
    // Row and done are normal results of a step, so one check serves open, exec, prepare and step.
    // Anything else throws with SQLite's own message for the connection.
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

void fillSqlite(const std::vector<File> &files)
{
    check(sqlite3_open((g_folder->path() + QStringLiteral("/files.sqlite")).toUtf8().constData(), &g_sqlite), "open");
    exec("PRAGMA journal_mode=WAL");
    exec("CREATE TABLE files (id INTEGER PRIMARY KEY, serverId TEXT UNIQUE, userId INTEGER, tradeType INTEGER, "
         "propertyType INTEGER, date INTEGER, editDate INTEGER, recycleBin INTEGER, draft INTEGER, "
         "autoCode INTEGER, price1 INTEGER, price2 INTEGER, address TEXT, description TEXT, districts TEXT)");
    for (const char *column : {"tradeType", "propertyType", "userId", "date", "editDate", "autoCode"}) {
        const std::string sql = std::string("CREATE INDEX files_") + column + " ON files(" + column + ")";
        exec(sql.c_str());
    }
    sqlite3_stmt *insert = prepare("INSERT INTO files VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // One transaction around all the inserts; without it SQLite would commit each of the 100 000
    // rows separately.
    exec("BEGIN");
    for (const File &file : files) {
        // The placeholders are numbered from 1 and follow the column order of CREATE TABLE, so a
        // new column needs its bind at the same position. A reset keeps the old bindings, which is
        // why each row binds every parameter again.
        int n = 1;
        sqlite3_bind_int64(insert, n++, file.id);
        bindText(insert, n++, file.serverId);
        sqlite3_bind_int64(insert, n++, file.user.targetId());
        sqlite3_bind_int64(insert, n++, file.tradeType);
        sqlite3_bind_int64(insert, n++, file.propertyType);
        sqlite3_bind_int64(insert, n++, file.date);
        sqlite3_bind_int64(insert, n++, file.editDate);
        sqlite3_bind_int(insert, n++, file.recycleBin);
        sqlite3_bind_int(insert, n++, file.draft);
        sqlite3_bind_int64(insert, n++, file.autoCode);
        bindOptional(insert, n++, file.price1);
        bindOptional(insert, n++, file.price2);
        bindText(insert, n++, file.address);
        bindText(insert, n++, file.description);
        bindText(insert, n++, file.districts ? std::optional<QString>(file.districts->join(u'|')) : std::nullopt);
        check(sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    exec("COMMIT");
    sqlite3_finalize(insert);
    // Gathers statistics on the filled indexes, which the planner uses to choose between them. It
    // has to run after the rows are in.
    exec("ANALYZE");
}

FileListArgs saleList()
{
    FileListArgs args;
    args.isFiltered = true;
    args.tradeType = 1;
    args.pageTitle = QStringLiteral("فایل های فروش");
    return args;
}

// Builds a list and loads it through the same event that carries the arguments as JSON. The state
// is read straight after add, so the load must have finished by the time add returns. A short page
// or a missing tab throws, so that a load that did too little is not timed as a fast one.
std::unique_ptr<FileListBloc> openList()
{
    auto bloc = std::make_unique<FileListBloc>(FileListServices{*g_hub, *g_session, g_bus});
    bloc->add(FileListLoadRequested{saleList().jsonText()});
    if (bloc->state().files.size() != 100 || bloc->state().tabs.size() != kTypes)
        throw std::runtime_error("the list did not load a full first page and its tabs");
    return bloc;
}

void loadAs(benchmark::State &state, User &user)
{
    signInAs(user);
    for (auto _ : state) {
        // Building the bloc, loading it and destroying it all fall inside the timed loop; signing
        // in does not.
        auto bloc = openList();
        g_checksum += std::size_t(bloc->state().tabs.front().count);
    }
    state.counters["ops"] = 1;
}

void ownerLoad(benchmark::State &state) { loadAs(state, g_owner); }
void agentLoad(benchmark::State &state) { loadAs(state, g_agent); }

void ownerLoadSqlite(benchmark::State &state)
{
    // These conditions stand for what the owner's list shows: own files of one trade and one type,
    // neither recycled nor draft. The count and the page share the text and the parameter numbers,
    // so both are bound alike.
    const QByteArray visible = "userId=?1 AND tradeType=?2 AND propertyType=?3 AND recycleBin=0 AND draft=0";
    const QByteArray countSql = "SELECT COUNT(*) FROM files WHERE " + visible;
    const QByteArray pageSql = "SELECT * FROM files WHERE " + visible + " ORDER BY date DESC LIMIT 100";
    sqlite3_stmt *count = prepare(countSql.constData());
    sqlite3_stmt *page = prepare(pageSql.constData());
    for (auto _ : state) {
        // One count for each tab, 19 in all, followed by one page for the first type. Together
        // they make up one operation, to match one openList.
        for (qint64 type = kFirstType; type < kFirstType + kTypes; ++type) {
            sqlite3_bind_int64(count, 1, g_owner.id);
            sqlite3_bind_int64(count, 2, 1);
            sqlite3_bind_int64(count, 3, type);
            check(sqlite3_step(count), "count");
            g_checksum += std::size_t(sqlite3_column_int64(count, 0));
            // A statement that has been stepped must be reset before new values can be bound, so
            // this has to come before the next type.
            sqlite3_reset(count);
        }
        sqlite3_bind_int64(page, 1, g_owner.id);
        sqlite3_bind_int64(page, 2, 1);
        sqlite3_bind_int64(page, 3, kFirstType);
        std::vector<File> files;
        while (sqlite3_step(page) == SQLITE_ROW) {
            File file;
            // The numbers are zero-based positions in the table's column order, because the query
            // selects *. Moving a column in CREATE TABLE means changing them here.
            file.id = sqlite3_column_int64(page, 0);
            file.serverId = columnText(page, 1);
            file.tradeType = sqlite3_column_int64(page, 3);
            file.propertyType = sqlite3_column_int64(page, 4);
            file.date = sqlite3_column_int64(page, 5);
            file.price1 = columnInteger(page, 10);
            file.price2 = columnInteger(page, 11);
            file.address = columnText(page, 12);
            file.description = columnText(page, 13);
            files.push_back(std::move(file));
        }
        sqlite3_reset(page);
        g_checksum += files.size();
    }
    sqlite3_finalize(count);
    sqlite3_finalize(page);
    state.counters["ops"] = 1;
}

void nextPage(benchmark::State &state)
{
    signInAs(g_owner);
    auto bloc = openList();
    for (auto _ : state) {
        // When the list has run out, a new one is opened with the clock stopped, so each timed
        // step is a request for a page that exists.
        if (!bloc->state().hasMore) {
            state.PauseTiming();
            bloc = openList();
            state.ResumeTiming();
        }
        bloc->add(NextPageRequested{});
    }
    g_checksum += bloc->state().files.size();
    state.counters["ops"] = 1;
}

void setUp()
{
    g_folder = new QTemporaryDir();
    // The override must be in place before the store is opened, so that its files land in the
    // temporary folder.
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    g_owner.serverId = QStringLiteral("u-1");
    g_owner.userType = UserType::user;
    users->save(g_owner);
    g_agent.serverId = QStringLiteral("a-1");
    g_agent.userType = UserType::agent;
    g_agent.agentType = AgentType::agent;
    g_agent.parent.setTargetId(g_owner.id);
    users->save(g_agent);
    // One toggle under "property" for each type code. openList expects as many tabs as there are
    // codes here.
    for (qint64 code = kFirstType; code < kFirstType + kTypes; ++code) {
        FormToggle toggle;
        toggle.key = code;
        toggle.parentKey = QStringLiteral("property");
        toggle.title = QString::number(code);
        users->put(toggle);
    }
    std::vector<File> files = makeFiles();
    // Storing comes before fillSqlite, which uses file.id as the primary key: files that still
    // shared one id would fail at the second insert.
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    // The binders and the wardrobe belong to the account signed in when they are stored.
    signInAs(g_owner);
    makeBinders();
    fillSqlite(files);
    g_session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A sqlite time of 0 means there is nothing to compare with and leaves out the ratio. The ratio is
// SQLite's time over ours, so 3 ms against 2 ms prints 1.50 and a value above 1 means ours is
// faster.
void printLine(const char *name, double ours, double sqlite, const char *goal, bool met)
{
    if (sqlite > 0)
        std::printf("%s ours_ns=%.0f sqlite_ns=%.0f ratio=%.2f goal=%s %s\n", name, ours, sqlite, sqlite / ours, goal,
                    met ? "met" : "missed");
    else
        std::printf("%s ours_ns=%.0f goal=%s %s\n", name, ours, goal, met ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is built, so it is set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();
    const int rounds = g_quick ? 3 : 10;
    for (const auto &[name, run] : {std::pair{"owner_load/ours", &ownerLoad}, std::pair{"owner_load/sqlite", &ownerLoadSqlite},
                                    std::pair{"agent_load/ours", &agentLoad}, std::pair{"next_page/ours", &nextPage}}) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double owner = reporter.nanos("owner_load/ours");
    const double sqlite = reporter.nanos("owner_load/sqlite");
    printLine("owner_load", owner, sqlite, "ratio>=1", sqlite >= owner);
    const double agent = reporter.nanos("agent_load/ours");
    // The agent is measured against the owner's time from the same run, not against SQLite: 30 ms
    // beside an owner's 10 ms prints 3.00 and meets the goal of 4.
    std::printf("agent_load ours_ns=%.0f of_owner=%.2f goal=of_owner<=4 %s\n", agent, agent / owner,
                agent <= 4 * owner ? "met" : "missed");
    const double next = reporter.nanos("next_page/ours");
    printLine("next_page", next, 0, "ours_ns<=16000000", next <= 16e6);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured\n", load[0]);
    std::fflush(stdout);
    // The database, the session and the store are closed before the folder is deleted, since
    // QTemporaryDir removes its directory when it is destroyed.
    sqlite3_close(g_sqlite);
    g_session.reset();
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
