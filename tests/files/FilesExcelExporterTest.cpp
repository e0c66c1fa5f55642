/*
 * Exports files to an Excel workbook and reads the result back with a Python script, so the checks
 * rest on what another program finds in it. The fixture sends the documents folder to a temporary
 * directory, loads a form structure and stores six files of the agency and one of another user. A
 * test signs somebody in, builds an exporter with that user's rights, lets runExport wait for the
 * end and compares the sheets from readBack. Messages and statuses reported on the way gather in
 * the fixture. The name rules are tested apart, without a database, and the last test makes the
 * writing fail.
 */
#include "RepositoryFixture.h"

#include "services/outputs/FilesExcelExporter.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/FormStructureStore.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// The property types: two of one title, one whose title the workbook refuses as it
// stands and one without a title. Apartments have input cards for sale and rent that
// share the owner's name, and a features card; type 60 brings a label of its own.
constexpr const char *kStructure = R"([
 {"trade_type":1,"property_type":-1,"title":"نوع ملک","single_select":1,"inputs":[],"toggles":[
   {"key":50,"parent_key":"property","title":"آپارتمان","request_title":"آپارتمان"},
   {"key":53,"parent_key":"property","title":"زمین/باغ","request_title":"زمین/باغ"},
   {"key":60,"parent_key":"property","title":"آپارتمان","request_title":"آپارتمان"},
   {"key":54,"parent_key":"property","title":"","request_title":""}]},
 {"trade_type":1,"property_type":50,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"name_family","parent_key":"customer","title":"نام مالک","request_title":"نام متقاضی","input_type":0,"max_length":40,"filter":0},
   {"id":2,"key":"mobile_1","parent_key":"customer","title":"موبایل مالک","request_title":"موبایل متقاضی","input_type":2,"max_length":11,"filter":0},
   {"id":3,"key":"mobile_2","parent_key":"customer","title":"موبایل دوم","request_title":"موبایل دوم","input_type":2,"max_length":11,"filter":0},
   {"id":5,"key":"price_1","parent_key":"price","title":"قیمت هر متر","request_title":"حداکثر قیمت هر متر","input_type":1,"max_length":12,"currency":1,"filter":0},
   {"id":6,"key":"price_2","parent_key":"price","title":"قیمت کل","request_title":"حداکثر قیمت کل","input_type":1,"max_length":12,"currency":1,"filter":0},
   {"id":8,"key":"address","parent_key":"info","title":"آدرس","request_title":"آدرس","input_type":0,"max_length":200,"filter":0},
   {"id":9,"key":"district","parent_key":"district","title":"محله","request_title":"محله","input_type":0,"max_length":40,"filter":0}]},
 {"trade_type":1,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":701,"parent_key":"condition","title":"آسانسور","request_title":"آسانسور دار"},
   {"key":702,"parent_key":"condition","title":"پارکینگ","request_title":"پارکینگ دار"}]},
 {"trade_type":2,"property_type":50,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"name_family","parent_key":"customer","title":"نام مالک","request_title":"نام متقاضی","input_type":0,"max_length":40,"filter":0},
   {"id":5,"key":"price_1","parent_key":"price","title":"قیمت هر متر","request_title":"حداکثر قیمت هر متر","input_type":1,"max_length":12,"currency":1,"filter":0},
   {"id":6,"key":"price_2","parent_key":"price","title":"قیمت کل","request_title":"حداکثر قیمت کل","input_type":1,"max_length":12,"currency":1,"filter":0}]},
 {"trade_type":2,"property_type":50,"title":"امکانات","single_select":0,"inputs":[],"toggles":[
   {"key":701,"parent_key":"condition","title":"آسانسور","request_title":"آسانسور دار"}]},
 {"trade_type":1,"property_type":60,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":1,"key":"name_family","parent_key":"customer","title":"نام مالک","request_title":"نام متقاضی","input_type":0,"max_length":40,"filter":0},
   {"id":10,"key":"area","parent_key":"meter","title":"متراژ زمین","request_title":"حداقل متراژ","input_type":1,"max_length":12,"filter":0}]},
 {"trade_type":1,"property_type":53,"title":"","single_select":0,"toggles":[],"inputs":[
   {"id":6,"key":"price_2","parent_key":"price","title":"قیمت کل","request_title":"حداکثر قیمت کل","input_type":1,"max_length":12,"currency":1,"filter":0}]}
])";

// Reads the workbook with openpyxl: per sheet its name, whether it runs right to left
// and its rows as texts ("" for an empty cell).
constexpr const char *kReader = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    out.append({"name": sheet.title, "rtl": bool(sheet.sheet_view.rightToLeft), "rows": rows})
print(json.dumps(out, ensure_ascii=False))
)";

// One worksheet as read back. Row 0 is the header, and rows may be shorter than it because empty
// cells at their end are cut off.
struct Sheet {
    QString name;
    bool rightToLeft = false;
    std::vector<QStringList> rows;
};

class FilesExcelExporterTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        // The workbook is expected in a "files" folder below this one, so a run leaves the real
        // documents folder alone.
        KnownFolders::setOverride(KnownFolders::Kind::documents, documents.path());
        makeAgency();
        other = makeUser("u-other", "املاک دیگر", UserType::user);
        FormStructureStore(hub()).loadStructure(QString::fromUtf8(kStructure));
        // The fullest file: it fills inputs of the sale card, two toggles and a second mobile that
        // must stay out of the workbook.
        addView(1, 50, {{"auto", "code", "101"}, {"name_family", "customer", "کریم رضایی"},
                        {"mobile_1", "customer", "09121112233"}, {"mobile_2", "customer", "09124445566"},
                        {"price_1", "price", "1000"}, {"price_2", "price", "2000000"},
                        {"address", "info", "خیابان ولیعصر"}, {"desc", "info", "نوساز"}},
                [](File &file) {
                    // The stored form with its # and comma separators; the workbook must show the
                    // two names with one space between them.
                    file.districtNames = u"ونک#,#,#,#جردن"_s;
                    file.toggles = QStringList{u"condition.701"_s, u"condition.702"_s};
                });
        // A rent with the same two price keys as a sale. In the workbook 5000 has to land under
        // the deposit and 300 under the rent, not under the sale's price labels.
        addView(2, 50, {{"auto", "code", "102"}, {"price_1", "price", "5000"}, {"price_2", "price", "300"}},
                [this](File &file) {
                    // The agent link does two things: it names the agent as registrar in the
                    // owner's workbook and makes this one of the agent's own files.
                    file.agent.setTargetId(agent.id);
                    file.toggles = QStringList{u"condition.701"_s};
                });
        // Trade 9 has no cards in the structure; its row has to borrow the labels of trade 1.
        addView(9, 50, {{"auto", "code", "103"}, {"price_2", "price", "900"}});
        // Type 60 has the same title as type 50, so this file must continue the sheet of type 50
        // and add its own area column there.
        addView(1, 60, {{"auto", "code", "104"}, {"area", "meter", "500"}, {"name_family", "customer", "نادر"}});
        addView(1, 53, {{"auto", "code", "105"}, {"price_2", "price", "700"}});
        // Type 54 has neither a title nor cards, which tests both the sheet named by its code and
        // a row with nothing to fill.
        addView(1, 54, {{"auto", "code", "106"}, {"desc", "info", "بی کارت"}});
        // Belongs to another user, so it must not be counted or written: the owner's total is 6,
        // not 7.
        addView(1, 50, {{"auto", "code", "900"}}, [this](File &file) { file.user.setTargetId(other.id); });
    }
    void TearDown() override
    {
        // Lifted first, so the override does not reach the next test, whose temporary directory is
        // another one.
        KnownFolders::clearOverrides();
        RepositoryTest::TearDown();
    }

    // The texts are UTF-8; setField takes the key and the group together to find what to set.
    struct Field { const char *key; const char *group; const char *text; };
    void addView(qint64 trade, qint64 type, std::vector<Field> fields, const std::function<void(File &)> &change = {})
    {
        // The file is stored first and filled afterwards through the view model, as text in the
        // way a form would do it. The default date is set before change runs, so a caller could
        // replace it.
        File file = addFile(trade, type, [&](File &made) {
            made.date = kRegisterDate;
            if (change)
                change(made);
        });
        FileViewModel view(file);
        for (const Field &field : fields)
            view.setField(QString::fromUtf8(field.key), QString::fromUtf8(field.group), QString::fromUtf8(field.text));
        // Saved a second time, because the fields were set after addFile had stored the file. It
        // is the view's file that is written, since that is the one setField worked on.
        repo<FileRepository>()->putWithRelations(view.file());
    }

    // Runs an export as the signed-in user and waits for its end.
    void runExport(FilesExcelExporter &exporter)
    {
        // A fixed clock makes the workbook's name predictable: this moment gives
        // files_1403-05-09_14_5. Repeated exports therefore aim at the same path.
        exporter.setClock([] { return QDateTime(QDate(2024, 7, 30), QTime(14, 5)); });
        exporter.setMessageSink([this](const QString &text) { messages.append(text); });
        bool ended = false;
        // The callback comes during the export and at its end. Any status but exporting counts as
        // the end, so a failure that falls back to idle stops the wait just as finished does.
        exporter.exportFiles([&](const FilesExcelExporter &state) {
            statuses.append(state.status());
            if (state.status() != FilesExcelExporter::exporting)
                ended = true;
            else
                EXPECT_LE(state.doneCount(), state.totalCount());
        });
        // qWaitFor keeps the event loop running while it waits, for at most 30 seconds. A failed
        // ASSERT leaves just this helper, so callers check the status themselves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    }
    // Reads the workbook through the script above and returns its sheets in workbook order. The
    // checks in here are EXPECT because ASSERT needs a function that returns void. Python 3 with
    // openpyxl must be installed.
    std::vector<Sheet> readBack(const QString &path) const
    {
        QProcess python;
        // The system's Python is preferred, and the one on the PATH is the fallback.
        const QString program = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
        python.start(program, {u"-c"_s, QString::fromUtf8(kReader), path});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<Sheet> sheets;
        const QByteArray output = python.readAllStandardOutput();
        boost::system::error_code error;
        const json::value root = json::parse(std::string_view(output.constData(), size_t(output.size())), error);
        // Output that is not a JSON array gives an empty list, so the caller's comparison fails
        // instead of an exception ending the test.
        if (error || !root.is_array())
            return sheets;
        for (const json::value &item : root.as_array()) {
            Sheet sheet;
            sheet.name = QString::fromStdString(std::string(item.at("name").as_string()));
            sheet.rightToLeft = item.at("rtl").as_bool();
            for (const json::value &row : item.at("rows").as_array()) {
                QStringList cells;
                for (const json::value &cell : row.as_array())
                    cells.append(QString::fromStdString(std::string(cell.as_string())));
                // openpyxl fills each row up to the width of the sheet. Cutting the empty cells at
                // the end lets a header be compared as an exact list; empty cells between filled
                // ones stay, so columns keep their positions.
                while (!cells.isEmpty() && cells.last().isEmpty())
                    cells.removeLast();
                sheet.rows.push_back(cells);
            }
            sheets.push_back(std::move(sheet));
        }
        return sheets;
    }
    // The pointer leads into the caller's vector, so the vector must outlive it. A missing sheet
    // gives null.
    static const Sheet *sheetNamed(const std::vector<Sheet> &sheets, const QString &name)
    {
        for (const Sheet &sheet : sheets) {
            if (sheet.name == name)
                return &sheet;
        }
        return nullptr;
    }
    // The cell of the row under the header's label; "" when the header has no such label.
    static QString cell(const Sheet &sheet, size_t row, const QString &label)
    {
        // The first column with this label is used. A row cut shorter than the column also gives
        // "", so an empty cell and an absent label look the same to the caller. A sheet without a
        // header row throws from at(0).
        const qsizetype column = sheet.rows.at(0).indexOf(label);
        if (column < 0 || row >= sheet.rows.size() || column >= sheet.rows[row].size())
            return QString();
        return sheet.rows[row][column];
    }

    static constexpr qint64 kRegisterDate = 1721916000000; // 1403/05/04 in Tehran
    QTemporaryDir documents;
    User other;
    // Texts sent to the exporter's message sink; a successful export leaves this empty. It grows
    // from run to run, so a test that exports twice has to clear it in between.
    QStringList messages;
    // The status at each callback, oldest first, added up over all runs of one test.
    QList<int> statuses;
};

} // namespace

// The date in the name is in the Persian calendar and padded to two digits, while hour and minute
// are not: 14:05 becomes 14_5 and midnight 0_0. 21 March 2025 is the first day of 1404.
TEST(FilesExcelExporterNames, WorkbookAndSheetNames)
{
    EXPECT_EQ(FilesExcelExporter::workbookName(QDateTime(QDate(2024, 7, 30), QTime(14, 5))), u"files_1403-05-09_14_5"_s);
    EXPECT_EQ(FilesExcelExporter::workbookName(QDateTime(QDate(2025, 3, 21), QTime(0, 0))), u"files_1404-01-01_0_0"_s);
    struct Case { QString title; qint64 code; QString name; };
    // The rows show the rules one by one. Characters Excel refuses turn into "_" each, so the
    // seven of "[a]:*?\" become "_a_____". An empty or blank title falls back to the type's code,
    // apostrophes at the ends are dropped, and 40 letters are cut to Excel's limit of 31.
    const Case cases[] = {
        {u"آپارتمان"_s, 50, u"آپارتمان"_s},
        {u"زمین/باغ"_s, 53, u"زمین_باغ"_s},
        {u"[a]:*?\\"_s, 51, u"_a_____"_s},
        {QString(), 54, u"54"_s},
        {u"  "_s, 55, u"55"_s},
        {u"'x'"_s, 56, u"x"_s},
        {QString(40, u'ب'), 57, QString(31, u'ب')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(FilesExcelExporter::sheetNameOf(c.title, c.code), c.name);
    }
}

TEST_F(FilesExcelExporterTest, TheAccountHoldersWorkbookHasASheetPerTypeWithValuesUnderTheirLabels)
{
    signIn(owner);
    FilesExcelExporter exporter(hub(), AccessRights::ofCurrentUser(hub()));
    runExport(exporter);
    ASSERT_EQ(exporter.status(), FilesExcelExporter::finished);
    EXPECT_TRUE(messages.isEmpty());
    // The six files of the agency. The one without form cards is counted as done too, although it
    // leaves no row.
    EXPECT_EQ(exporter.totalCount(), 6);
    EXPECT_EQ(exporter.doneCount(), 6);
    // The first report must already come while the export is running, not just at its end.
    EXPECT_EQ(statuses.first(), FilesExcelExporter::exporting);
    ASSERT_TRUE(exporter.savedPath());
    EXPECT_EQ(*exporter.savedPath(), documents.path() + u"/files/files_1403-05-09_14_5.xlsx"_s);
    // Only the finished workbook is left.
    EXPECT_EQ(QDir(documents.path() + u"/files"_s).entryList(QDir::Files), QStringList{u"files_1403-05-09_14_5.xlsx"_s});

    const std::vector<Sheet> sheets = readBack(*exporter.savedPath());
    QStringList names;
    for (const Sheet &sheet : sheets) {
        names.append(sheet.name);
        EXPECT_TRUE(sheet.rightToLeft) << sheet.name.toStdString();
    }
    // Four property types give three sheets, because types 50 and 60 share a title.
    EXPECT_EQ(names, QStringList({u"آپارتمان"_s, u"زمین_باغ"_s, u"54"_s}));

    const Sheet &flats = *sheetNamed(sheets, u"آپارتمان"_s);
    // Labels by position across the sale and rent cards, the owner's name once, the second
    // mobile never; type 60's own label after the first type's columns.
    EXPECT_EQ(flats.rows.at(0), QStringList({u"کد فایل"_s, u"تاریخ"_s, u"نوع معامله"_s, u"ثبت کننده"_s, u"نام مالک"_s,
                                             u"موبایل مالک"_s, u"مبلغ رهن"_s, u"مبلغ اجاره"_s, u"قیمت هر متر"_s,
                                             u"قیمت کل"_s, u"آدرس"_s, u"محله"_s, u"ویژگی ها"_s, u"توضیحات"_s,
                                             u"متراژ زمین"_s}));
    // The header, then the sale, the rent and the archived sale of type 50, then the one file of
    // type 60.
    ASSERT_EQ(flats.rows.size(), 5u);
    // The sale file.
    EXPECT_EQ(flats.rows[1].mid(0, 4), QStringList({u"101"_s, u"1403/05/04"_s, u"فروش"_s, u"مدیر"_s}));
    EXPECT_EQ(cell(flats, 1, u"نام مالک"_s), u"کریم رضایی"_s);
    EXPECT_EQ(cell(flats, 1, u"موبایل مالک"_s), u"09121112233"_s);
    EXPECT_EQ(cell(flats, 1, u"قیمت هر متر"_s), u"1000"_s);
    EXPECT_EQ(cell(flats, 1, u"قیمت کل"_s), u"2000000"_s);
    // Sale and rent share one sheet, so the deposit column exists here but stays empty for a sale.
    EXPECT_EQ(cell(flats, 1, u"مبلغ رهن"_s), QString());
    EXPECT_EQ(cell(flats, 1, u"آدرس"_s), u"خیابان ولیعصر"_s);
    EXPECT_EQ(cell(flats, 1, u"محله"_s), u"ونک جردن"_s);
    // The titles of the chosen toggles, joined by a space, a comma and a space.
    EXPECT_EQ(cell(flats, 1, u"ویژگی ها"_s), u"آسانسور , پارکینگ"_s);
    EXPECT_EQ(cell(flats, 1, u"توضیحات"_s), u"نوساز"_s);
    // The number was stored with the file, so its absence shows that the exporter leaves the
    // second mobile out.
    EXPECT_FALSE(flats.rows[1].contains(u"09124445566"_s));
    // The rent file: its deposit and rent under the rent labels, its agent as registrar.
    EXPECT_EQ(flats.rows[2].mid(0, 4), QStringList({u"102"_s, u"1403/05/04"_s, u"اجاره"_s, u"رضا محمدی"_s}));
    EXPECT_EQ(cell(flats, 2, u"مبلغ رهن"_s), u"5000"_s);
    EXPECT_EQ(cell(flats, 2, u"مبلغ اجاره"_s), u"300"_s);
    // The rent's price_2 must not show up a second time under the sale's label for the same key.
    EXPECT_EQ(cell(flats, 2, u"قیمت کل"_s), QString());
    EXPECT_EQ(cell(flats, 2, u"ویژگی ها"_s), u"آسانسور"_s);
    // The archived sale: the live trade's labels, the archived trade's name.
    EXPECT_EQ(flats.rows[3].mid(0, 3), QStringList({u"103"_s, u"1403/05/04"_s, u"بایگانی فروش"_s}));
    EXPECT_EQ(cell(flats, 3, u"قیمت کل"_s), u"900"_s);
    // Type 60 goes on below the apartments of type 50.
    EXPECT_EQ(flats.rows[4].at(0), u"104"_s);
    EXPECT_EQ(cell(flats, 4, u"متراژ زمین"_s), u"500"_s);
    EXPECT_EQ(cell(flats, 4, u"نام مالک"_s), u"نادر"_s);

    const Sheet &land = *sheetNamed(sheets, u"زمین_باغ"_s);
    ASSERT_EQ(land.rows.size(), 2u);
    EXPECT_EQ(cell(land, 1, u"قیمت کل"_s), u"700"_s);
    // A kind without form cards keeps its row empty.
    const Sheet &untitled = *sheetNamed(sheets, u"54"_s);
    // Without cards just the fixed columns remain, the registrar among them because the owner is
    // signed in.
    EXPECT_EQ(untitled.rows.at(0), QStringList({u"کد فایل"_s, u"تاریخ"_s, u"نوع معامله"_s, u"ثبت کننده"_s,
                                                u"ویژگی ها"_s, u"توضیحات"_s}));
    // An empty row leaves nothing in the workbook.
    EXPECT_EQ(untitled.rows.size(), 1u);
}

TEST_F(FilesExcelExporterTest, AnAgentExportsOwnFilesWithoutSensitiveCellsAndAViceManagerAllOfThem)
{
    struct Case { const char *role; User *user; qint64 total; size_t flats; bool sensitive; };
    // The order matters. The agent's turn adds file 110, so the agent has 102 and 110, and the
    // vice manager then gets the fixture's six plus that one, 7. The flats number counts rows with
    // the header: 3 for the agent, and 6 for the vice manager with 101, 102, 103, 104 and 110.
    Case cases[] = {
        {"agent", &agent, 2, 3, false},
        {"vice-manager", &viceManager, 7, 6, true},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.role);
        // The agent's own file carries an owner's name, mobile and address.
        if (c.user == &agent)
            addView(1, 50, {{"auto", "code", "110"}, {"name_family", "customer", "مالک پنهان"},
                            {"mobile_1", "customer", "09350001122"}, {"price_1", "price", "10"}},
                    [this](File &file) { file.agent.setTargetId(agent.id); });
        // Sign-in comes first, because the rights given to the exporter are those of the current
        // user at that moment.
        signIn(*c.user);
        FilesExcelExporter exporter(hub(), AccessRights::ofCurrentUser(hub()));
        runExport(exporter);
        ASSERT_EQ(exporter.status(), FilesExcelExporter::finished);
        EXPECT_EQ(exporter.totalCount(), c.total);
        EXPECT_EQ(exporter.doneCount(), c.total);
        const std::vector<Sheet> sheets = readBack(*exporter.savedPath());
        const Sheet *flats = sheetNamed(sheets, u"آپارتمان"_s);
        ASSERT_TRUE(flats);
        // Not the account holder: no registrar column, the inputs begin at column 3.
        EXPECT_EQ(flats->rows.at(0).mid(0, 4), QStringList({u"کد فایل"_s, u"تاریخ"_s, u"نوع معامله"_s, u"نام مالک"_s}));
        EXPECT_EQ(flats->rows.size(), c.flats);
        // Zero means not found, as row 0 is the header. The row is looked up by its code because
        // the two roles get different numbers of rows.
        size_t hidden = 0;
        for (size_t row = 1; row < flats->rows.size(); ++row) {
            if (flats->rows[row].value(0) != u"110")
                continue;
            hidden = row;
        }
        ASSERT_GT(hidden, 0u);
        // The price is shown to both roles, which proves that the row was filled and that just the
        // owner's details are held back.
        EXPECT_EQ(cell(*flats, hidden, u"قیمت هر متر"_s), u"10"_s);
        EXPECT_EQ(cell(*flats, hidden, u"نام مالک"_s), c.sensitive ? u"مالک پنهان"_s : QString());
        EXPECT_EQ(cell(*flats, hidden, u"موبایل مالک"_s), c.sensitive ? u"09350001122"_s : QString());
        if (c.user == &agent) {
            // File 101 has no agent, so it must not reach an agent's workbook.
            for (size_t row = 1; row < flats->rows.size(); ++row)
                EXPECT_NE(flats->rows[row].value(0), u"101"_s);
        }
        // Both turns export to the same file name, so the first workbook is removed before the
        // second role writes its own.
        QDir(documents.path() + u"/files"_s).removeRecursively();
    }
}

TEST_F(FilesExcelExporterTest, AWorkbookThatCannotBeWrittenReportsTheFailureAndNoPath)
{
    signIn(owner);
    // Documents is a file: nothing can be made under it.
    QFile blocker(documents.path() + u"/blocked"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KnownFolders::setOverride(KnownFolders::Kind::documents, blocker.fileName());
    FilesExcelExporter exporter(hub(), AccessRights::ofCurrentUser(hub()));
    runExport(exporter);
    // A failed export goes back to idle, with one message and no saved path, and the same exporter
    // can be started again, as the second half does.
    EXPECT_EQ(exporter.status(), FilesExcelExporter::idle);
    EXPECT_FALSE(exporter.savedPath());
    EXPECT_EQ(messages, QStringList{FilesExcelExporter::kFailureText.toString()});
    EXPECT_EQ(statuses.last(), FilesExcelExporter::idle);
    EXPECT_NE(statuses.last(), FilesExcelExporter::finished);

    // A destination that is a folder cannot take the finished workbook: the rename fails,
    // and the part written aside is gone.
    KnownFolders::setOverride(KnownFolders::Kind::documents, documents.path());
    // The folder takes the exact name of the finished workbook, and the one inside keeps it from
    // being empty, so the part can be written but not moved into place.
    ASSERT_TRUE(QDir().mkpath(documents.path() + u"/files/files_1403-05-09_14_5.xlsx/inside"_s));
    // Cleared so that the check below sees the second run's message alone. The statuses are not
    // cleared, which is why the second half asks the exporter for its status.
    messages.clear();
    runExport(exporter);
    EXPECT_EQ(exporter.status(), FilesExcelExporter::idle);
    EXPECT_FALSE(exporter.savedPath());
    EXPECT_EQ(messages, QStringList{FilesExcelExporter::kFailureText.toString()});
    EXPECT_FALSE(QFile::exists(documents.path() + u"/files/files_1403-05-09_14_5.xlsx.part"_s));
}
