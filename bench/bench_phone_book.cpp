// The phone book: the list page's six first pages and a search over 20 000 contacts of
// mixed roles, beside SQLite 3 doing the same on the same rows (a role table, indexes on
// the account and the name); and the two exports of another account's 10 000 contacts.
//
//     bench_phone_book [--quick] [Google Benchmark flags]
//
// "first_pages", "number_search", "name_search": our store and SQLite, each the six
//   columns' first 50 rows, as the page loads them, unsearched or searched for part of a
//   mobile number or of a name.
// "vcf/export": VcfExporter to the renamed file; "vcf/read": the same pages of 100 and the
//   titles of the contacts' first files, read alone.
// "xlsx/export": FilesExcelExporter::exportPhoneBook to the renamed file; "xlsx/writer":
//   libxlsxwriter writing the same sheets, rows and texts (made beforehand) alone.
// Printed after the runs: one line per case with its goal, and the longest slice each
// export kept the interface thread busy (goal at most 16 ms), with the longest stretch the
// event loop waited by the clock and by the thread's processor time (which a loaded
// machine does not stretch).

#include "BenchArgs.h"
#include "BenchReport.h"
#include "LoopGaps.h"
#include "SummaryReporter.h"

#include "services/contacts/ContactRoles.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "services/outputs/VcfExporter.h"
#include "services/outputs/FilesExcelExporter.h"
#include "platform/KnownFolders.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/LocalStore.h"
#include "store/entities/Contact.h"
#include "store/entities/File.h"
#include "store/entities/FormToggle.h"
#include "store/entities/User.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

// Both accounts' contacts go into both stores, 30 000 rows together, so a list query has to pick
// out its account as well as its roles.
constexpr int kListed = 20000;
constexpr int kExported = 10000;
// The property types run from 50 to 59. setUp makes a FormToggle for each and gives the files
// types from the same range, so the two uses must keep sharing these constants.
constexpr qint64 kFirstType = 50;
constexpr int kTypes = 10;
// Searches as a user types them: part of a number in Persian digits, part of a name.
const QString kNumberSearch = u"۴۵۶"_s;
// Occurs in the first name رضا and also inside the family name رضایی, so about one contact in five
// matches: 1 - 11/12 * 7/8 is 0.198.
const QString kNameSearch = u"رضا"_s;

bool g_quick = false;
// Made in setUp and deleted last in main, once the database and the store that keep files in it
// are closed.
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
sqlite3 *g_sqlite = nullptr;
// The two accounts are used by address: signInAs compares pointers, so it must be given one of
// these objects and not a copy.
User g_lister;
User g_exporter;
// Grows with the rows and titles read, which keeps those reads from being unused work. main turns
// a total of zero into exit code 1.
std::size_t g_checksum = 0;
// The slices and gaps are the worst over all rounds of a case, not of its last round.
qint64 g_vcfSliceMs = 0;
qint64 g_xlsxSliceMs = 0;
// The longest stretches the event loop waited during the exports, by the clock and by
// the interface thread's own processor time.
struct Gaps {
    double wallMs = 0;
    double cpuMs = 0;
};
Gaps g_vcfGaps;
Gaps g_xlsxGaps;
// The exported account's sheets as the writer alone gets them: per column, per row, A–G.
std::array<std::vector<std::array<QByteArray, 7>>, 6> g_sheets;

// The name search needs a name here that contains kNameSearch; without one sixPagesOurs stops with
// an error.
const char *const kFirstNames[] = {"علی", "رضا", "مریم", "زهرا", "حسین", "فاطمه", "محمد", "سارا", "امیر", "نرگس",
                                   "Ali", "Sara"};
const char *const kFamilyNames[] = {"احمدی", "رضایی", "کریمی", "حسینی", "موسوی", "جعفری", "Karimi", "نوری"};
const char *const kJobs[] = {"معلم", "پزشک", "مهندس", "", "کارمند"};

// Makes one account the current one for the cases that read through the store. The SQLite cases
// don't need it, since they bind the lister's id themselves.
void signInAs(User &user)
{
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    // Both accounts are saved each time, so that the one signed in before loses its mark and two
    // are never current together.
    for (User *other : {&g_lister, &g_exporter}) {
        other->current = other == &user;
        users->save(*other);
    }
    g_hub->reloadCurrentUser();
}

// Mostly one role, a fifth two; sellers and buyers also through their offer and request codes.
QStringList rolesOf(std::mt19937_64 &random)
{
    // Repeats serve as weights: of the 15 entries "1" has three, a chance of one in five, while
    // "3", "4", "7" and "17" have one each.
    static const char *const codes[] = {"1", "1", "1", "3", "4", "2", "2", "6", "6", "5", "5", "7", "17", "18", "18"};
    const auto pick = [&] { return QString::fromLatin1(codes[random() % std::size(codes)]); };
    QStringList roles{pick()};
    // A second draw equal to the first is dropped, so a role is never listed twice. That happens
    // in 29 of 225 draws, which leaves about 17 contacts in a hundred with two roles.
    if (random() % 5 == 0) {
        const QString second = pick();
        if (second != roles.front())
            roles.append(second);
    }
    return roles;
}

// The account must have been saved already, because its id is copied into each contact. The seed
// also goes into the server ids, so the two accounts' contacts don't collide: c-1-0 beside c-2-0.
std::vector<Contact> makeContacts(const User &account, int count, std::uint64_t seed)
{
    // All fields draw from this one sequence, so adding, removing or moving a draw changes every
    // value after it, and figures from before and after such a change are for different data.
    std::mt19937_64 random(seed);
    std::vector<Contact> contacts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Contact &contact = contacts[std::size_t(i)];
        contact.serverId = u"c-%1-%2"_s.arg(seed).arg(i);
        contact.user.setTargetId(account.id);
        contact.typeList = rolesOf(random);
        contact.fullName = QString::fromUtf8(kFirstNames[random() % std::size(kFirstNames)]) + u' '
                         + QString::fromUtf8(kFamilyNames[random() % std::size(kFamilyNames)]) + u' '
                         + QString::number(random() % 1000);
        // The added 100000000 keeps the random part at nine digits, so each number has eleven,
        // from 09100000000 to 09999999999.
        contact.mobile = u"09%1"_s.arg(qint64(100000000 + random() % 900000000));
        if (random() % 3 == 0)
            contact.mobile2 = u"09%1"_s.arg(qint64(100000000 + random() % 900000000));
        if (random() % 2 == 0)
            contact.phone = u"021%1"_s.arg(qint64(10000000 + random() % 90000000));
        if (random() % 6 == 0)
            contact.phone2 = u"026%1"_s.arg(qint64(10000000 + random() % 90000000));
        contact.job = QString::fromUtf8(kJobs[random() % std::size(kJobs)]);
        if (random() % 2 == 0)
            contact.address = u"تهران، خیابان ولیعصر، کوچه %1"_s.arg(random() % 90);
    }
    return contacts;
}

// ---- SQLite: the listed account's contacts, a row per role, the indexes a list needs.

void check(int rc, const char *what)
{
    // Row and done count as success beside OK, so the same check serves opening, preparing and
    // stepping. The message is the connection's latest error, so it has to be read before another
    // call on that connection.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(g_sqlite));
}
void exec(const char *sql) { check(sqlite3_exec(g_sqlite, sql, nullptr, nullptr, nullptr), sql); }
// The caller owns the statement and must finalize it. The length -1 makes SQLite read the text up
// to its terminating zero.
sqlite3_stmt *prepare(const std::string &sql)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(g_sqlite, sql.c_str(), -1, &statement, nullptr), sql.c_str());
    return statement;
}
void bindText(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    // An absent text is stored as NULL and an empty one as empty text, a difference columnText
    // gives back when reading. It is bound explicitly because a reset statement would otherwise
    // keep the previous row's value.
    if (!text) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray bytes = text->toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; the bytes are gone when this function
    // returns, before the statement is stepped.
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}
std::optional<QString> columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Runs after the contacts were put in the store, since each row takes over the contact's id, which
// the role rows refer to as well.
void fillSqlite(const std::vector<const std::vector<Contact> *> &accounts)
{
    check(sqlite3_open((g_folder->path() + u"/contacts.sqlite"_s).toUtf8().constData(), &g_sqlite), "open");
    exec("PRAGMA journal_mode=WAL");
    exec("CREATE TABLE contacts (id INTEGER PRIMARY KEY, serverId TEXT, userId INTEGER, fullName TEXT, mobile TEXT, "
         "phone TEXT, mobile2 TEXT, phone2 TEXT, job TEXT, address TEXT)");
    // The key starts with the contact, so the EXISTS test of a list query finds one contact's
    // roles by a direct lookup. It also makes each pair unique, which lets the insert ignore a
    // repeated role.
    exec("CREATE TABLE contact_roles (contactId INTEGER, role TEXT, PRIMARY KEY (contactId, role)) WITHOUT ROWID");
    exec("CREATE INDEX contacts_userId ON contacts(userId)");
    exec("CREATE INDEX contacts_fullName ON contacts(fullName)");
    exec("CREATE INDEX contact_roles_role ON contact_roles(role, contactId)");
    sqlite3_stmt *insert = prepare("INSERT INTO contacts VALUES (?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *role = prepare("INSERT OR IGNORE INTO contact_roles VALUES (?,?)");
    // One transaction holds all the inserts; without it each row would be committed on its own,
    // and filling 30 000 contacts would take far longer.
    exec("BEGIN");
    for (const std::vector<Contact> *contacts : accounts) {
        for (const Contact &contact : *contacts) {
            // The parameters are numbered in the table's column order: id 1, serverId 2, userId 3,
            // then the seven texts as 4 to 10. The list of texts below must keep the order of
            // CREATE TABLE.
            int n = 1;
            sqlite3_bind_int64(insert, n++, contact.id);
            bindText(insert, n++, contact.serverId);
            sqlite3_bind_int64(insert, n++, contact.user.targetId());
            for (const auto *text : {&contact.fullName, &contact.mobile, &contact.phone, &contact.mobile2, &contact.phone2,
                                     &contact.job, &contact.address})
                bindText(insert, n++, *text);
            check(sqlite3_step(insert), "insert");
            // A stepped statement has to be reset before it can take the next row's values.
            sqlite3_reset(insert);
            for (const QString &code : contact.typeList.value_or(QStringList())) {
                sqlite3_bind_int64(role, 1, contact.id);
                bindText(role, 2, code);
                check(sqlite3_step(role), "role");
                sqlite3_reset(role);
            }
        }
    }
    exec("COMMIT");
    sqlite3_finalize(insert);
    sqlite3_finalize(role);
    // Gathers the index statistics the query planner chooses by, so it comes after the rows are
    // in.
    exec("ANALYZE");
}

// One column's first page: the account's contacts holding a role of the group (and
// containing the search), by name, 50 rows, read into contacts as ours are.
struct SqliteColumn {
    sqlite3_stmt *statement = nullptr;
    int groupSize = 0;
};

// Parameter 1 is the account, 2 the search and 3 onwards the roles. The roles are bound here once,
// as bindings outlive a reset; readColumn binds only the first two. The caller finalizes the
// statement.
SqliteColumn prepareColumn(qint64 code, bool search)
{
    const QStringList group = roleGroupOf(code);
    std::string roles;
    // The numbers are written out, so the roles start at 3 whether or not the search uses 2. A
    // group of two gives "?3,?4".
    for (qsizetype i = 0; i < group.size(); ++i)
        roles += (i ? ",?" : "?") + std::to_string(i + 3);
    // EXISTS lists a contact once even if it holds two roles of the group, where a join with the
    // role table would return it twice and use up two of the 50 rows.
    std::string sql = "SELECT id, serverId, fullName, mobile, phone, mobile2, phone2, job, address FROM contacts "
                      "WHERE userId=?1 AND EXISTS (SELECT 1 FROM contact_roles WHERE contactId=contacts.id AND role IN ("
                    + roles + "))";
    // A pattern that begins with a wildcard can't use the name index to find its matches. A
    // missing mobile2 gives NULL, which leaves the other two comparisons to decide.
    if (search)
        sql += " AND (fullName LIKE '%' || ?2 || '%' OR mobile LIKE '%' || ?2 || '%' OR mobile2 LIKE '%' || ?2 || '%')";
    sql += " ORDER BY fullName LIMIT 50";
    SqliteColumn column{prepare(sql), int(group.size())};
    for (qsizetype i = 0; i < group.size(); ++i)
        bindText(column.statement, int(i + 3), group[i]);
    return column;
}

std::size_t readColumn(SqliteColumn &column, const std::optional<QString> &search)
{
    sqlite3_stmt *statement = column.statement;
    sqlite3_bind_int64(statement, 1, g_lister.id);
    // The stored numbers have Latin digits, so the typed Persian ones must be converted before
    // LIKE can match them. This is done within the timed round.
    if (search)
        bindText(statement, 2, normaliseDigits(*search));
    std::vector<Contact> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Contact contact;
        contact.id = sqlite3_column_int64(statement, 0);
        contact.serverId = columnText(statement, 1);
        contact.fullName = columnText(statement, 2);
        contact.mobile = columnText(statement, 3);
        contact.phone = columnText(statement, 4);
        contact.mobile2 = columnText(statement, 5);
        contact.phone2 = columnText(statement, 6);
        contact.job = columnText(statement, 7);
        contact.address = columnText(statement, 8);
        rows.push_back(std::move(contact));
    }
    // Rewinds the statement for the next round and ends its read; the bound roles stay.
    sqlite3_reset(statement);
    return rows.size();
}

void sixPagesOurs(benchmark::State &state, const std::optional<QString> &search)
{
    signInAs(g_lister);
    const PhoneBookLocalSource book(*g_hub);
    for (auto _ : state) {
        std::size_t rows = 0;
        for (const std::vector<Contact> &column : book.firstPages(search))
            rows += column.size();
        // An empty result would be quick and look like a good figure, so it is reported as an
        // error instead.
        if (rows == 0)
            state.SkipWithError("no contact was listed");
        g_checksum += rows;
    }
    state.counters["ops"] = 1;
}

void sixPagesSqlite(benchmark::State &state, const std::optional<QString> &search)
{
    // The six statements are prepared ahead of the timed loop, so a round covers binding, stepping
    // and building the contacts, but no parsing of SQL.
    std::vector<SqliteColumn> columns;
    for (const PhoneBookColumn &column : kPhoneBookColumns)
        columns.push_back(prepareColumn(column.code, bool(search)));
    for (auto _ : state) {
        std::size_t rows = 0;
        for (SqliteColumn &column : columns)
            rows += readColumn(column, search);
        g_checksum += rows;
    }
    // Needed before main closes the database: sqlite3_close refuses while a statement is still
    // open.
    for (SqliteColumn &column : columns)
        sqlite3_finalize(column.statement);
    state.counters["ops"] = 1;
}

// These wrappers fix the search argument and give all six cases one function type, which the list
// of pairs in main requires.
void firstPagesOurs(benchmark::State &state) { sixPagesOurs(state, std::nullopt); }
void firstPagesSqlite(benchmark::State &state) { sixPagesSqlite(state, std::nullopt); }
void numberSearchOurs(benchmark::State &state) { sixPagesOurs(state, kNumberSearch); }
void numberSearchSqlite(benchmark::State &state) { sixPagesSqlite(state, kNumberSearch); }
void nameSearchOurs(benchmark::State &state) { sixPagesOurs(state, kNameSearch); }
void nameSearchSqlite(benchmark::State &state) { sixPagesSqlite(state, kNameSearch); }

// ---- The exports of the second account.

void vcfExport(benchmark::State &state)
{
    signInAs(g_exporter);
    for (auto _ : state) {
        VcfExporter exporter(*g_hub);
        exporter.setMessageSink([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        QEventLoop loop;
        LoopGaps gaps;
        exporter.exportContacts([&](const VcfExporter &e) {
            if (e.status() != VcfExporter::running)
                loop.quit();
        });
        // Quitting a loop that isn't running yet has no effect. If the export ended inside
        // exportContacts, entering the loop now would wait for ever, so the status is looked at
        // first.
        if (exporter.status() == VcfExporter::running)
            loop.exec();
        gaps.stop();
        g_vcfSliceMs = std::max(g_vcfSliceMs, exporter.longestSliceMs());
        g_vcfGaps.wallMs = std::max(g_vcfGaps.wallMs, gaps.longestMs());
        g_vcfGaps.cpuMs = std::max(g_vcfGaps.cpuMs, gaps.longestCpuMs());
        // The status alone isn't enough: the count shows that all 10 000 contacts went through, so
        // a short export can't pass as a fast one.
        if (exporter.status() != VcfExporter::done || exporter.processed() != kExported)
            state.SkipWithError("the vCard export failed");
    }
    state.counters["ops"] = 1;
}

void vcfRead(benchmark::State &state)
{
    signInAs(g_exporter);
    for (auto _ : state) {
        const PhoneBookLocalSource book(*g_hub);
        std::size_t read = 0;
        // The first page that isn't full ends the loop. With 10 000 contacts in pages of 100,
        // pages 0 to 99 are full and an empty page 100 is read as well.
        for (int page = 0;; ++page) {
            QElapsedTimer pageTimer;
            pageTimer.start();
            const std::vector<Contact> contacts = book.getContactsPage(page, VcfExporter::kPageSize);
            // Setting PAGE_TIMES prints each page's time to stderr. The time covers the page
            // alone, without the titles read below.
            if (qEnvironmentVariableIsSet("PAGE_TIMES"))
                std::fprintf(stderr, "page %d %.2f ms\n", page, double(pageTimer.nsecsElapsed()) / 1e6);
            for (const Contact &contact : contacts)
                g_checksum += std::size_t(book.firstFilePropertyTitle(contact).size());
            read += contacts.size();
            if (contacts.size() < std::size_t(VcfExporter::kPageSize))
                break;
        }
        if (read != std::size_t(kExported))
            state.SkipWithError("not every contact was read");
    }
    state.counters["ops"] = 1;
}

void xlsxExport(benchmark::State &state)
{
    signInAs(g_exporter);
    // The rows of all sheets together, not the number of contacts: one holding the codes of two
    // columns counts twice, and one holding none of them isn't counted.
    qint64 expected = 0;
    for (const auto &rows : g_sheets)
        expected += qint64(rows.size());
    for (auto _ : state) {
        FilesExcelExporter exporter(*g_hub, AccessRights::ofCurrentUser(*g_hub));
        exporter.setMessageSink([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        QEventLoop loop;
        LoopGaps gaps;
        exporter.exportPhoneBook([&](const FilesExcelExporter &e) {
            if (e.status() != FilesExcelExporter::exporting)
                loop.quit();
        });
        // As in vcfExport, an export that has already ended must not enter the loop.
        if (exporter.status() == FilesExcelExporter::exporting)
            loop.exec();
        gaps.stop();
        g_xlsxSliceMs = std::max(g_xlsxSliceMs, exporter.longestSliceMs());
        g_xlsxGaps.wallMs = std::max(g_xlsxGaps.wallMs, gaps.longestMs());
        g_xlsxGaps.cpuMs = std::max(g_xlsxGaps.cpuMs, gaps.longestCpuMs());
        if (exporter.status() != FilesExcelExporter::finished || exporter.doneCount() != expected)
            state.SkipWithError("the workbook export failed");
    }
    state.counters["ops"] = 1;
}

void xlsxWriter(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_folder->path() + u"/writer.xlsx"_s);
    // Titles and cells are converted to UTF-8 before the timed loop; only the sheet titles are
    // converted within it.
    std::vector<QByteArray> titles;
    for (const QString &title : FilesExcelExporter::phoneBookColumnTitles())
        titles.push_back(title.toUtf8());
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
        // This first sheet stays empty; the six columns' sheets follow it.
        workbook_add_worksheet(workbook, "Sheet1");
        lxw_format *text = workbook_add_format(workbook);
        format_set_num_format(text, "@");
        const auto cell = [text](lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QByteArray &value) {
            // An empty text still gets a cell: the library keeps a blank one when it carries a
            // format, and passes over it otherwise.
            if (value.isEmpty())
                worksheet_write_blank(sheet, row, column, text);
            else
                worksheet_write_string(sheet, row, column, value.constData(), text);
        };
        for (std::size_t s = 0; s < kPhoneBookColumns.size(); ++s) {
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, kPhoneBookColumns[s].title.toString().toUtf8().constData());
            for (lxw_col_t column = 0; column < 7; ++column)
                cell(sheet, 0, column, titles[column]);
            // Row 0 holds the titles. The row is raised before each contact is written, so the
            // first contact lands in row 1.
            lxw_row_t row = 0;
            for (const auto &cells : g_sheets[s]) {
                ++row;
                for (lxw_col_t column = 0; column < 7; ++column)
                    cell(sheet, row, column, cells[column]);
            }
            worksheet_right_to_left(sheet);
        }
        // Closing puts the file together and frees the workbook, so it belongs to the measured
        // work, and each round has to start with a new workbook.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("the writer failed");
    }
    state.counters["ops"] = 1;
}

// The order matters: the folders are set before the store opens, the accounts are saved before
// their contacts, and the contacts before the SQLite rows and the files, since each step uses ids
// from the one before.
void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + u"/support"_s);
    KnownFolders::setOverride(KnownFolders::Kind::documents, g_folder->path() + u"/documents"_s);
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    g_lister.serverId = u"u-1"_s;
    g_lister.fullName = u"املاک آفتاب"_s;
    g_lister.userType = UserType::user;
    users->save(g_lister);
    g_exporter.serverId = u"u-2"_s;
    g_exporter.fullName = u"املاک مهتاب"_s;
    g_exporter.userType = UserType::user;
    users->save(g_exporter);
    for (qint64 code = kFirstType; code < kFirstType + kTypes; ++code) {
        FormToggle toggle;
        toggle.key = code;
        toggle.parentKey = u"property"_s;
        toggle.title = u"نوع ملک %1"_s.arg(code);
        users->put(toggle);
    }

    auto contacts = ServiceLocator::get<ContactRepository>(*g_hub);
    std::vector<Contact> listed = makeContacts(g_lister, kListed, 1);
    std::vector<Contact> exported = makeContacts(g_exporter, kExported, 2);
    contacts->putMany(listed);
    contacts->putMany(exported);
    fillSqlite({&listed, &exported});

    // Two files in three of the exported contacts' names, so that their cards carry a title.
    std::vector<File> files;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        if (i % 3 == 2)
            continue;
        for (int k = 0; k < 2; ++k) {
            File file;
            file.tradeType = 1;
            // Each contact's two files have neighbouring types, wrapping at the end: contact 0
            // gets 50 and 51, contact 9 gets 59 and 50.
            file.propertyType = kFirstType + qint64((i + std::size_t(k)) % kTypes);
            file.user.setTargetId(g_exporter.id);
            file.customer.setTargetId(exported[i].id);
            // Each contact's files are dated an hour before those of the contact ahead of it, and
            // its own two files share one date.
            file.date = 1721916000000 - qint64(i) * 3600000;
            files.push_back(std::move(file));
        }
    }
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);

    // The writer alone gets the same rows in the same order: by name, per exact role.
    std::vector<const Contact *> byName;
    for (const Contact &contact : exported)
        byName.push_back(&contact);
    // Contacts of the same name stay in the order they were made; a missing name sorts as an empty
    // one.
    std::stable_sort(byName.begin(), byName.end(), [](const Contact *a, const Contact *b) {
        return a->fullName.value_or(QString()) < b->fullName.value_or(QString());
    });
    for (std::size_t s = 0; s < kPhoneBookColumns.size(); ++s) {
        const QString code = QString::number(kPhoneBookColumns[s].code);
        for (const Contact *contact : byName) {
            // Tests the column's own code, not its role group as the list queries do. makeContacts
            // gives every contact a role list, so it is read without a check.
            if (!contact->typeList->contains(code))
                continue;
            // The order of the seven texts is that of the sheet's columns and must match
            // phoneBookColumnTitles.
            g_sheets[s].push_back({contact->fullName.value_or(QString()).toUtf8(), contact->mobile.value_or(QString()).toUtf8(),
                                   contact->phone.value_or(QString()).toUtf8(), contact->mobile2.value_or(QString()).toUtf8(),
                                   contact->phone2.value_or(QString()).toUtf8(), contact->job.value_or(QString()).toUtf8(),
                                   contact->address.value_or(QString()).toUtf8()});
        }
    }
}

// The ratio is SQLite's time over ours, so higher is better, and both goals must hold: 4 ms
// against 6 ms gives 1.50 and is met, but 17 ms against 34 ms gives 2.00 and is missed.
void printRace(const char *name, double ours, double sqlite)
{
    std::printf("%s ours_ns=%.0f sqlite_ns=%.0f ratio=%.2f goal=ratio>=1,ours_ns<=16000000 %s\n", name, ours, sqlite,
                ours > 0 ? sqlite / ours : 0.0, ours > 0 && sqlite >= ours && ours <= 16e6 ? "met" : "missed");
}

// Here the ratio is the other way round, the export over the bare work, so lower is better: 300 ms
// against 200 ms gives 1.50. The loop gaps are printed but don't count towards the goal.
void printAgainst(const char *name, double ours, double alone, qint64 sliceMs, const Gaps &gaps)
{
    const double ratio = alone > 0 ? ours / alone : 0.0;
    std::printf("%s ours_ns=%.0f alone_ns=%.0f ratio=%.2f longest_slice_ms=%lld loop_gap_ms=%.1f loop_gap_cpu_ms=%.1f "
                "goal=ratio<=2,longest_slice_ms<=16 %s\n",
                name, ours, alone, ratio, static_cast<long long>(sliceMs), gaps.wallMs, gaps.cpuMs,
                ratio <= 2 && sliceMs <= 16 ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, because Qt picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();
    // Fixed counts replace the library's own choice of iterations. The exports get fewer because
    // each round handles a whole account.
    const int rounds = g_quick ? 5 : 30;
    const int exportRounds = g_quick ? 1 : 3;
    for (const auto &[name, run] : {std::pair{"first_pages/ours", &firstPagesOurs}, std::pair{"first_pages/sqlite", &firstPagesSqlite},
                                    std::pair{"number_search/ours", &numberSearchOurs},
                                    std::pair{"number_search/sqlite", &numberSearchSqlite},
                                    std::pair{"name_search/ours", &nameSearchOurs}, std::pair{"name_search/sqlite", &nameSearchSqlite}}) {
        // Real time makes the figures wall time, where processor time would leave out any waiting.
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    }
    for (const auto &[name, run] : {std::pair{"vcf/export", &vcfExport}, std::pair{"vcf/read", &vcfRead},
                                    std::pair{"xlsx/export", &xlsxExport}, std::pair{"xlsx/writer", &xlsxWriter}}) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(exportRounds);
    }
    // Keeps each case's figure under its registered name, so the names looked up below must match
    // those registered above.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRace("first_pages", reporter.nanos("first_pages/ours"), reporter.nanos("first_pages/sqlite"));
    printRace("number_search", reporter.nanos("number_search/ours"), reporter.nanos("number_search/sqlite"));
    printRace("name_search", reporter.nanos("name_search/ours"), reporter.nanos("name_search/sqlite"));
    printAgainst("vcf", reporter.nanos("vcf/export"), reporter.nanos("vcf/read"), g_vcfSliceMs, g_vcfGaps);
    printAgainst("xlsx", reporter.nanos("xlsx/export"), reporter.nanos("xlsx/writer"), g_xlsxSliceMs, g_xlsxGaps);
    printLoadAverage();
    std::fflush(stdout);
    // Both databases are closed before the folder is deleted, so no file in it is still open.
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    // Only the page, search and vcf/read cases add to the checksum, so a filter that selects none
    // of them also ends with 1.
    return g_checksum == 0 ? 1 : 0;
}
