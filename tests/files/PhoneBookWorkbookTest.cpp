/*
 * Exports contacts to an Excel workbook and reads the file back with a separate Python process, so
 * the check does not lean on the exporter's own code. Contacts enter the store under the signed-in
 * user, the exporter writes below a temporary documents folder, and the sheets come back as JSON
 * to be compared row by row. Other tests cover failed writes, who gets the phone book button, and
 * the dialog from ready to done. The signed-in user matters throughout: sign in before adding
 * contacts and before the exporter or dialog is made, because access rights are taken at that
 * moment.
 */
#include "KitTestEnvironment.h"
#include "QtPrinters.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/controls/Buttons.h"
#include "common/controls/ExportPanel.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "services/outputs/FilesExcelExporter.h"
#include "widgets/outputs/FilesExcelExportDialog.h"
#include "platform/FileOpener.h"
#include "platform/KnownFolders.h"
#include "repositories/ContactRepository.h"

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

// Reads the workbook with openpyxl: per sheet its name, whether it runs right to left,
// its rows as texts ("" for an empty cell) and, per cell, whether it is a text cell.
constexpr const char *kPhoneBookReader = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    rows = [["" if c.value is None else str(c.value) for c in row] for row in sheet.iter_rows()]
    text = all(c.number_format == "@" for row in sheet.iter_rows() for c in row)
    out.append({"name": sheet.title, "rtl": bool(sheet.sheet_view.rightToLeft), "rows": rows, "text": text})
print(json.dumps(out, ensure_ascii=False))
)";

// One object of the JSON list the reader prints. textCells comes from Python's all(), so a sheet
// without cells reports true as well.
struct WorkbookSheet {
    QString name;
    bool rightToLeft = false;
    bool textCells = false;
    std::vector<QStringList> rows;
};

// Holds one exporter, made on demand, and the temporary folder it writes to. The folder is
// declared before the exporter and so outlives it.
class PhoneBookWorkbookTest : public RepositoryTest {
protected:
    // The documents folder is redirected before anything can export, so workbooks land in the
    // temporary directory. The owner is signed in last, once the agency exists, and stays the user
    // unless a test signs in another.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        KnownFolders::setOverride(KnownFolders::Kind::documents, documents.path());
        makeAgency();
        signIn(owner);
    }
    // The launcher, folder override, navigator and appearance are set through static or global
    // calls and would carry over into the next test. The launcher may hold a reference to a test's
    // local vector, and the navigator points at window, which dies with the fixture. Routes still
    // open after a failed assertion are deleted here too.
    void TearDown() override
    {
        FileOpener::setLauncher({});
        KnownFolders::clearOverrides();
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        AppGlobals::setRootNavigator(nullptr);
        useAppearance(false);
        RepositoryTest::TearDown();
    }
    void add(const char *record) { ServiceLocator::get<ContactRepository>(hub())->upsertFromJson(parseObject(record)); }
    // Built on the first call with the rights of whoever is signed in then; a later signIn() does
    // not change it. Reset m_exporter to get a new one.
    FilesExcelExporter &exporter()
    {
        if (!m_exporter) {
            m_exporter = std::make_unique<FilesExcelExporter>(
                hub(), AccessRights(repo<UserRepository>()->currentUser(), repo<UserRepository>()));
            // A fixed time makes the file name predictable: 30 July 2024, 14:05 becomes
            // 1403-05-09_14_5 in expectedPath().
            m_exporter->setClock([] { return QDateTime(QDate(2024, 7, 30), QTime(14, 5)); });
            m_exporter->setMessageSink([this](const QString &text) { messages.append(text); });
        }
        return *m_exporter;
    }
    // Starts the export and runs the event loop until the status is no longer exporting, which
    // covers success (finished) and failure (idle) alike. The assertion on the 30 second limit
    // leaves only this helper, so the calling test goes on to its own checks. Statuses pile up
    // over several runs.
    void runExport()
    {
        bool ended = false;
        exporter().exportPhoneBook([&](const FilesExcelExporter &state) {
            statuses.append(state.status());
            if (state.status() != FilesExcelExporter::exporting)
                ended = true;
        });
        // Taken right after the call returns and before the event loop turns, so it counts only
        // rows written synchronously.
        rowsBeforeTheLoopRan = exporter().doneCount();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    }
    // Rows written before the export first let the interface run.
    qint64 rowsBeforeTheLoopRan = 0;
    // The date is in the Persian calendar with two-digit month and day, while hour and minute
    // carry no leading zero: 14:05 gives 14_5.
    QString expectedPath() const { return documents.path() + u"/files/contacts_1403-05-09_14_5.xlsx"_s; }
    // Runs the reader script with the path as its argument and turns its JSON into sheets. A
    // function that returns a value cannot use ASSERT, so failures are recorded with EXPECT and
    // output that does not parse gives an empty list.
    std::vector<WorkbookSheet> readBack(const QString &path) const
    {
        QProcess python;
        python.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kPhoneBookReader), path});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<WorkbookSheet> sheets;
        const QByteArray output = python.readAllStandardOutput();
        // With an error code, parse() reports bad or empty output here instead of throwing, and
        // the test fails on its sheet count.
        boost::system::error_code error;
        const json::value root = json::parse(std::string_view(output.constData(), size_t(output.size())), error);
        if (error || !root.is_array())
            return sheets;
        for (const json::value &item : root.as_array()) {
            WorkbookSheet sheet;
            sheet.name = QString::fromStdString(std::string(item.at("name").as_string()));
            sheet.rightToLeft = item.at("rtl").as_bool();
            sheet.textCells = item.at("text").as_bool();
            for (const json::value &row : item.at("rows").as_array()) {
                QStringList cells;
                for (const json::value &cell : row.as_array())
                    cells.append(QString::fromStdString(std::string(cell.as_string())));
                sheet.rows.push_back(cells);
            }
            sheets.push_back(std::move(sheet));
        }
        return sheets;
    }

    QTemporaryDir documents;
    QStringList messages;
    QList<int> statuses;
    std::unique_ptr<FilesExcelExporter> m_exporter;
    // Moves the dialogs' animations only; the time in the file name comes from the exporter's
    // setClock().
    TestClock clock;
    QWidget window;
};

QStringList rowOf(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

} // namespace

TEST_F(PhoneBookWorkbookTest, ASheetPerRoleAfterAnEmptyFirstSheet)
{
    // The types pick the sheets: 1 goes to the first sheet of roles, 2 to the second, 5 to the
    // fourth and 18 to the sixth. Type 3 has no sheet, so that contact must appear nowhere.
    add(R"({"_id":"c-a","name_family":"احمد دو نقش","mobile_1":"0912","phone_1":"021","mobile_2":"0935","phone_2":"026","job":"معلم","address":"ونک","type":[1,5]})");
    add(R"({"_id":"c-b","name_family":"بهرام","mobile_1":"0913","type":[1]})");
    add(R"({"_id":"c-c","name_family":"شریک","mobile_1":"0914","type":[3]})");
    add(R"({"_id":"c-d","name_family":"دفترخانه","type":[18]})");
    add(R"({"_id":"c-e","name_family":"موجر","mobile_1":"0915","type":[2, 1]})");
    // Adds a contact of type 1 under another user. It would fit the first role sheet, so its
    // absence there shows that the export keeps to the signed-in user's contacts.
    User other = makeUser("u-other", "دیگری", UserType::user);
    signIn(other);
    add(R"({"_id":"c-x","name_family":"دیگری","type":[1]})");
    signIn(owner);

    runExport();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(statuses.first(), FilesExcelExporter::exporting);
    EXPECT_EQ(statuses.last(), FilesExcelExporter::finished);
    EXPECT_EQ(exporter().savedPath(), expectedPath());
    // Total counts the owner's five contacts, even the one without a sheet. Done counts written
    // rows: 2 for c-a, 1 for c-b, 0 for c-c, 1 for c-d and 2 for c-e, which makes 6.
    EXPECT_EQ(exporter().totalCount(), 5);
    EXPECT_EQ(exporter().doneCount(), 6) << "a contact of two roles counts twice, one of none not at all";
    EXPECT_EQ(rowsBeforeTheLoopRan, 0) << "a role's read orders its contacts: it waits for a slice of its own";
    EXPECT_FALSE(QFile::exists(expectedPath() + u".part"_s));

    const QStringList titles = FilesExcelExporter::phoneBookColumnTitles();
    EXPECT_EQ(titles, rowOf({"نام و نام خانوادگی", "تلفن همراه", "شماره ثابت", "شماره همراه 2", "شماره ثابت 2", "شغل", "آدرس"}));
    const std::vector<WorkbookSheet> sheets = readBack(expectedPath());
    struct Expected {
        const char *name;
        std::vector<QStringList> rows;
    };
    // Each role sheet opens with the column titles, and a role without contacts still gets its
    // sheet with that one row. The vectors are compared whole, so row order counts too.
    const Expected expected[] = {
        {"فروشندگان", {titles, rowOf({"احمد دو نقش", "0912", "021", "0935", "026", "معلم", "ونک"}),
                       rowOf({"بهرام", "0913", "", "", "", "", ""}), rowOf({"موجر", "0915", "", "", "", "", ""})}},
        {"موجرین", {titles, rowOf({"موجر", "0915", "", "", "", "", ""})}},
        {"مستاجران", {titles}},
        {"خریداران", {titles, rowOf({"احمد دو نقش", "0912", "021", "0935", "026", "معلم", "ونک"})}},
        {"نگهبانان", {titles}},
        {"متفرقه", {titles, rowOf({"دفترخانه", "", "", "", "", "", ""})}},
    };
    // The empty Sheet1 plus six roles. An assertion, because the loop below reads up to index 6.
    ASSERT_EQ(sheets.size(), 7u);
    EXPECT_EQ(sheets[0].name, u"Sheet1"_s);
    // An empty sheet may read back as no rows or as one row with one empty cell; both are
    // accepted.
    EXPECT_TRUE(sheets[0].rows.empty() || sheets[0].rows == std::vector<QStringList>{QStringList{u""_s}});
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        const WorkbookSheet &sheet = sheets[i + 1];
        EXPECT_EQ(sheet.name, QString::fromUtf8(expected[i].name));
        EXPECT_TRUE(sheet.rightToLeft);
        EXPECT_TRUE(sheet.textCells) << "absent values too are text cells";
        EXPECT_EQ(sheet.rows, expected[i].rows);
    }

    // A second export in the same minute replaces the first.
    add(R"({"_id":"c-f","name_family":"نگهبان","type":[17]})");
    // Index 5 is the fifth role, since Sheet1 takes index 0. That sheet held only its titles after
    // the first run, so two rows show that the contact just added was read and the old file
    // replaced.
    runExport();
    EXPECT_EQ(readBack(expectedPath())[5].rows.size(), 2u);
}

TEST_F(PhoneBookWorkbookTest, AFolderThatCannotBeMadeOrWrittenLeavesNoFile)
{
    add(R"({"_id":"c-b","name_family":"بهرام","type":[1]})");
    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    const QString folder = documents.path() + u"/files"_s;
    // The order matters: the first case leaves a plain file at the folder's path, and the second
    // removes it before it can create folders there.
    const Case cases[] = {
        {"the folder's name is a file", [&] {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"the workbook's name is a folder", [&] {
             QFile::remove(folder);
             ASSERT_TRUE(QDir().mkpath(expectedPath() + u"/x"_s));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        messages.clear();
        // A new exporter for each case, so status and saved path cannot be left over from the case
        // before.
        m_exporter.reset();
        runExport();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8("خطایی رخ داده است (کد 102)")});
        EXPECT_EQ(exporter().status(), FilesExcelExporter::idle);
        EXPECT_FALSE(exporter().savedPath());
        // Asks isFile() rather than exists(), because in the second case a folder of that name is
        // really there.
        EXPECT_FALSE(QFileInfo(expectedPath()).isFile());
        EXPECT_FALSE(QFile::exists(expectedPath() + u".part"_s));
        EXPECT_FALSE(exporter().openWorkbook());
    }
}

TEST_F(PhoneBookWorkbookTest, ThePhoneBookButtonByRights)
{
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppGlobals::setRootNavigator(&window);
    // 32 is the bit for the phone book right. This agent has nothing else, while the next has 3070
    // - 32 = 3038: the same set with just that bit cleared.
    User booker = makeUser("a-book", "دفترچه", UserType::agent, &owner, AgentType::agent, 32);
    User locked = makeUser("a-all", "همه جز دفترچه", UserType::agent, &owner, AgentType::agent, 3070 - 32);
    struct Case {
        const char *who;
        User *user;
        bool phoneBook;
    };
    const Case cases[] = {
        {"manager", &owner, true},        {"vice-manager", &viceManager, true}, {"agent with the right", &booker, true},
        {"plain agent", &agent, false},   {"secretary", &secretary, false},     {"every other right", &locked, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // The sign-in comes before openFor(), whose rights are built from the current user, so
        // each case needs its own dialog.
        signIn(*c.user);
        AppDialog *dialog = FilesExcelExportDialog::openFor(
            hub(), AccessRights(repo<UserRepository>()->currentUser(), repo<UserRepository>()), &window);
        // Moves the test clock until the opening animation is complete, giving up after 3000 ms.
        ASSERT_TRUE(clock.advanceUntil([dialog] { return dialog->progress() >= 1; }, 3000));
        EXPECT_EQ(dialog->options().title, QString::fromUtf8("خروجی اکسل فایلها"));
        auto *panel = qobject_cast<ExportPanel *>(dialog->body());
        ASSERT_TRUE(panel);
        QStringList labels;
        for (AppButton *button : panel->buttons())
            labels << button->labelText()->text();
        // Comparing the whole list checks the order and that no other button is present, not just
        // that the phone book button is there.
        EXPECT_EQ(labels, c.phoneBook ? rowOf({"خروجی اکسل فایلها", "خروجی اکسل تلفن ها"}) : rowOf({"خروجی اکسل فایلها"}));
        if (c.phoneBook) {
            EXPECT_EQ(panel->buttons()[1]->options().background.resolve(), AppPalette::green());
        }
        delete dialog;
    }
}

TEST_F(PhoneBookWorkbookTest, TheDialogAtEachStatusOpensTheWorkbookItWrote)
{
    add(R"({"_id":"c-b","name_family":"بهرام","type":[1]})");
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppGlobals::setRootNavigator(&window);
    std::vector<QUrl> opened;
    // Records the address instead of opening a program, and returns true to report a successful
    // launch.
    FileOpener::setLauncher([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        AppDialog *dialog = FilesExcelExportDialog::openFor(
            hub(), AccessRights(repo<UserRepository>()->currentUser(), repo<UserRepository>()), &window);
        ASSERT_TRUE(clock.advanceUntil([dialog] { return dialog->progress() >= 1; }, 3000));
        auto *panel = qobject_cast<ExportPanel *>(dialog->body());
        // The dialog brings its own exporter, separate from the fixture's, found by object name
        // below the panel. Its clock has to be fixed again for each dialog, or the name would not
        // match expectedPath().
        auto *running = panel->findChild<FilesExcelExporter *>(u"excelExporter"_s);
        ASSERT_TRUE(running);
        running->setClock([] { return QDateTime(QDate(2024, 7, 30), QTime(14, 5)); });
        EXPECT_FALSE(panel->folderText()->isVisible());
        saveScreen(&window, u"excel_ready"_s);
        EXPECT_FALSE(running->openWorkbook()) << "nothing written yet";
        // Draws the running state directly without starting an export: 3 of 2 gives 150 %. Real
        // exports can pass 100 as well, since a contact with two roles is written twice but
        // counted once in the total.
        panel->showRunning(3, 2);
        clock.advance(ExportProgressBar::kAnimationMs + 20);
        EXPECT_EQ(panel->progressBar()->text(), u"150 %"_s) << "the percent can pass 100";
        EXPECT_TRUE(panel->buttons().isEmpty());
        saveScreen(&window, u"excel_running"_s);
        // The panel was put into the running state by hand and has no buttons left, so the real
        // export starts from a new dialog.
        delete dialog;
        dialog = FilesExcelExportDialog::openFor(
            hub(), AccessRights(repo<UserRepository>()->currentUser(), repo<UserRepository>()), &window);
        ASSERT_TRUE(clock.advanceUntil([dialog] { return dialog->progress() >= 1; }, 3000));
        panel = qobject_cast<ExportPanel *>(dialog->body());
        running = panel->findChild<FilesExcelExporter *>(u"excelExporter"_s);
        running->setClock([] { return QDateTime(QDate(2024, 7, 30), QTime(14, 5)); });
        // The second button is the phone book export, present because the owner is signed in.
        QTest::mouseClick(panel->buttons()[1], Qt::LeftButton);
        // Checked before the event loop runs, so the click itself must have started the export.
        EXPECT_NE(running->status(), FilesExcelExporter::idle);
        ASSERT_TRUE(QTest::qWaitFor([&] { return running->status() == FilesExcelExporter::finished; }, 30000));
        clock.advance(50);
        ASSERT_EQ(panel->buttons().size(), 1);
        EXPECT_EQ(panel->buttons()[0]->labelText()->text(), QString::fromUtf8("مشاهده فایل اکسل"));
        // The dialog says where the workbook went.
        EXPECT_TRUE(panel->folderText()->isVisible());
        // The two characters are the Unicode left-to-right isolate and its end mark. They keep the
        // path readable from left to right inside right-to-left text.
        EXPECT_EQ(panel->folderText()->text(), QString::fromUtf8("فایل در این پوشه ذخیره شد:\n") + QChar(0x2066)
                                                   + QDir::toNativeSeparators(documents.path() + u"/files"_s)
                                                   + QChar(0x2069));
        saveScreen(&window, u"excel_done"_s);
        QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), QUrl::fromLocalFile(expectedPath()));
        // A workbook removed meanwhile is not opened.
        opened.clear();
        // With the file gone, the same click must not reach the launcher. Clearing the list first
        // makes any new entry visible, and the dark pass writes the workbook again under the same
        // name.
        QFile::remove(expectedPath());
        QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(ModalRoute::topmost(&window), dialog) << "the dialog stays open";
        delete dialog;
    }
}
