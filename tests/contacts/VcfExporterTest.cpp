/*
 * Checks the export of contacts as vCard 3.0 text at three levels: a single card, a whole run of
 * VcfExporter and the dialog that starts it. A run reads contacts in pages of a hundred, writes
 * under the final name plus .part and reports its progress through a callback. The fixture points
 * the documents folder at a temporary directory and fixes the exporter's clock, so the path of the
 * file is known beforehand. The work goes on after exportContacts returns, so tests must keep the
 * event loop turning and wait for a status before they look at the file.
 */
#include "ContactsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/ExportPanel.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "services/outputs/VcfExporter.h"
#include "widgets/outputs/VcfExportDialog.h"
#include "platform/FolderReveal.h"
#include "platform/KnownFolders.h"
#include "repositories/FormCardRepository.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Its 45 milliseconds and one-digit hour show the padding in a card: the REV line must read
// 09:07:03.045.
const QDateTime kRev(QDate(2024, 9, 26), QTime(9, 7, 3, 45));

// Reads the cards back with vobject: per card its FN, the family and given parts of N
// and its numbers by type.
constexpr const char *kReader = R"(
import json, sys, vobject
out = []
with open(sys.argv[1], encoding='utf-8') as f:
    for card in vobject.readComponents(f.read()):
        tels = [[t.params.get('TYPE', []), t.value] for t in card.contents.get('tel', [])]
        out.append({"fn": card.fn.value, "family": card.n.value.family, "given": card.n.value.given, "tels": tels})
print(json.dumps(out, ensure_ascii=False))
)";

// The lists record what a run told: statuses is emptied at the start of runExport, while failures
// keeps growing until a test clears it.
class VcfExporterTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        ASSERT_TRUE(documents.isValid());
        KnownFolders::setOverride(KnownFolders::Kind::documents, documents.path());
        // The title for key 50. A file added with that key and a contact as its customer brings
        // this title into the contact's card.
        FormToggle apartment;
        apartment.key = 50;
        apartment.parentKey = u"property"_s;
        apartment.title = u8("آپارتمان");
        ServiceLocator::get<FormCardRepository>(hub())->put(apartment);
    }
    void TearDown() override
    {
        // The folder override and the launcher are set through static calls, so they would outlast
        // this test. The launcher of the dialog test also refers to a local variable of that test.
        KnownFolders::clearOverrides();
        FolderReveal::setLauncher({});
        ContactsTest::TearDown();
    }

    // Runs an export at 09:07 on 5 Mehr 1403 and waits for its end.
    void runExport(VcfExporter &exporter)
    {
        exporter.setClock([] { return QDateTime(QDate(2024, 9, 26), QTime(9, 7)); });
        exporter.setMessageSink([this](const QString &text) { failures.append(text); });
        bool ended = false;
        statuses.clear();
        // A run leaves the running state in one of two ways: done when the file is in place, or
        // back to ready when it failed. Either one ends the wait.
        exporter.exportContacts([&](const VcfExporter &state) {
            statuses.append(state.status());
            if (state.status() != VcfExporter::running)
                ended = true;
        });
        // Taken before qWaitFor turns the event loop. A page counted here would have been read
        // inside exportContacts itself, holding up the interface.
        pagesBeforeTheLoopRan = exporter.pagesRead().size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kPatience));
    }
    // Pages read before the export first let the interface run.
    std::size_t pagesBeforeTheLoopRan = 0;
    // The date in the name is the Persian calendar's and padded, the time is not: 09:07 on 5 Mehr
    // 1403 gives 1403-07-05_9_7.
    QString expectedPath() const { return documents.path() + u"/dravonel/contacts_1403-07-05_9_7.vcf"_s; }
    // A file that cannot be opened gives a marker text, so a missing file is never mistaken for an
    // empty one.
    static QString read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return u"(none)"_s;
        return QString::fromUtf8(file.readAll());
    }
    // Replaces the value of the REV lines and keeps their line ends, so a comparison does not
    // depend on the time stamped into the cards.
    static QString masked(QString text)
    {
        static const QRegularExpression rev(u"REV:[0-9T:.-]+\r\n"_s);
        return text.replace(rev, u"REV:*\r\n"_s);
    }
    void addMany(int count) { addContacts(count, u"1"_s); }

    QTemporaryDir documents;
    QStringList failures;
    QList<int> statuses;
};

} // namespace

// The name is split at single spaces: the first word becomes the given part of N, the second opens
// the family part, and later words appear in FN only. The family part goes on with the role's
// label, a space, the title and a fixed ending. An empty label or title still leaves its spaces:
// with both empty, three spaces stand between the dashes.
TEST_F(VcfExporterTest, CardsByteForByte)
{
    struct Case {
        const char *what;
        const char *record;
        const char *title;
        const char *card;
    };
    // Only the first role gives a label: [18, 1] has none, though 1 alone is labelled as a seller.
    // An absent number writes no TEL line, while an empty one writes a line with nothing after the
    // colon. The same holds for names: an empty name leaves FN empty, but an absent one fills FN
    // with the family part.
    const Case cases[] = {
        {"two words, a seller with a file", R"({"_id":"1","name_family":"علی رضایی","mobile_1":"0912","type":[1]})", "آپارتمان",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:علی رضایی\r\nN;CHARSET=UTF-8:رضایی - فروشنده آپارتمان - دراونل;علی;;;\r\n"
         "TEL;TYPE=CELL:0912\r\nREV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"a guard without files", R"({"_id":"2","name_family":"حسن سرایدار","type":[17]})", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:حسن سرایدار\r\nN;CHARSET=UTF-8:سرایدار - نگهبان  - دراونل;حسن;;;\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"an other: no label", R"({"_id":"3","name_family":"الف ب","type":[18, 1]})", "ویلا",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:الف ب\r\nN;CHARSET=UTF-8:ب -  ویلا - دراونل;الف;;;\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"three words and every number", R"({"_id":"4","name_family":"a b c","mobile_1":"1","mobile_2":"2","phone_1":"3","phone_2":"4","type":[5]})", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:a b c\r\nN;CHARSET=UTF-8:b - خریدار  - دراونل;a;;;\r\n"
         "TEL;TYPE=CELL:1\r\nTEL;TYPE=CELL:2\r\nTEL;TYPE=HOME,VOICE:3\r\nTEL;TYPE=HOME,VOICE:4\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"an empty name and an empty number", R"({"_id":"5","name_family":"","mobile_2":"","type":[]})", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:\r\nN;CHARSET=UTF-8: -   - دراونل;;;;\r\n"
         "TEL;TYPE=CELL:\r\nREV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"no name: the family name alone", R"({"_id":"6","type":[2]})", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8: - موجر  - دراونل\r\nN;CHARSET=UTF-8: - موجر  - دراونل;;;;\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"a double space makes an empty word", R"({"_id":"7","name_family":"a  b","type":[6]})", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:a  b\r\nN;CHARSET=UTF-8: - مستاجر  - دراونل;a;;;\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
        {"commas, semicolons, backslashes and line breaks", "{\"_id\":\"8\",\"name_family\":\"x,y z;w\\\\v\\r\\nu\\rt\\ns\",\"type\":[1]}", "",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:x\\,y z\\;w\\\\v\\nu\\nt\\ns\r\n"
         "N;CHARSET=UTF-8:z\\;w\\\\v\\nu\\nt\\ns - فروشنده  - دراونل;x\\,y;;;\r\n"
         "REV:2024-09-26T09:07:03.045\r\nEND:VCARD\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Contact stored = ServiceLocator::get<ContactRepository>(hub())->contactFromJson(parseObject(c.record));
        // The title comes from the case instead of a lookup, so this checks the formatting alone.
        // In the last case a backslash is doubled, commas and semicolons get a backslash, and the
        // breaks CR LF, CR and LF each become one written \n.
        EXPECT_EQ(VCard::of(stored, u8(c.title)).format(kRev), u8(c.card));
    }
}

// Reads the file back with vobject, an independent parser, so the escaping is proved by a reader
// and not just by matching text. The cards come in order of name, not of insertion: the Latin name
// first, then the guard, then the seller, which gives the indexes 0, 1 and 2 used below.
TEST_F(VcfExporterTest, TheExportWritesEveryCardAndReadersTakeThemWhole)
{
    const Contact seller = addContact(R"({"_id":"c-1","name_family":"علی رضایی","mobile_1":"0912","phone_1":"021","type":[1]})");
    addContact("{\"_id\":\"c-2\",\"name_family\":\"x,y z;w\\\\v\\r\\nu\",\"mobile_1\":\"1\",\"type\":[18]}");
    addContact(R"({"_id":"c-3","name_family":"حسن سرایدار","mobile_2":"0935","type":[17]})");
    // Makes the seller the customer of a file with key 50, which is where the title in the
    // seller's card comes from.
    addFile(1, 50, [&](File &f) { f.customer.setTargetId(seller.id); });
    VcfExporter exporter(hub());
    runExport(exporter);
    EXPECT_EQ(statuses.first(), VcfExporter::running);
    EXPECT_EQ(statuses.last(), VcfExporter::done);
    EXPECT_EQ(exporter.processed(), 3);
    EXPECT_EQ(exporter.total(), 3);
    EXPECT_EQ(exporter.savedPath(), expectedPath());
    EXPECT_TRUE(failures.isEmpty());
    const QString text = read(expectedPath());
    EXPECT_EQ(text.count(u"BEGIN:VCARD"_s), 3);
    EXPECT_TRUE(masked(text).startsWith(u8("BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:x\\,y z\\;w")))
        << "by name: " << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(u8("N;CHARSET=UTF-8:رضایی - فروشنده آپارتمان - دراونل;علی;;;\r\n")));

    QProcess python;
    // Needs Python 3 at this path with the vobject module installed. Without the module the script
    // exits with an error, and its error output is shown in the failure.
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kReader), expectedPath()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const boost::json::value cards = boost::json::parse(python.readAllStandardOutput().toStdString());
    ASSERT_EQ(cards.as_array().size(), 3u);
    const auto field = [&](size_t card, const char *key) {
        return QString::fromStdString(std::string(cards.as_array()[card].at(key).as_string()));
    };
    // The names come back whole, each break as a line feed.
    EXPECT_EQ(field(0, "fn"), u"x,y z;w\\v\nu"_s);
    EXPECT_EQ(field(0, "given"), u"x,y"_s);
    // Role 18 has no label and this contact no file, hence the three spaces between the dashes.
    EXPECT_EQ(field(0, "family"), u8("z;w\\v\nu -   - دراونل"));
    EXPECT_EQ(field(2, "fn"), u8("علی رضایی"));
    // The combined HOME,VOICE parameter is read back as two types, which shows the comma there was
    // written as a separator and not escaped.
    EXPECT_EQ(boost::json::serialize(cards.as_array()[2].at("tels")), R"([[["CELL"],"0912"],[["HOME","VOICE"],"021"]])");
    EXPECT_EQ(boost::json::serialize(cards.as_array()[1].at("tels")), R"([[["CELL"],"0935"]])");
}

// A page with fewer than a hundred contacts ends the reading. With 250 that is the third page, of
// 50. With 200 the second page is full, so a third, empty read is needed to learn that nothing
// follows. With none, the first read is already empty.
TEST_F(VcfExporterTest, PagesOfAHundred)
{
    struct Case {
        int contacts;
        std::vector<int> pages;
    };
    const Case cases[] = {{250, {100, 100, 50}}, {200, {100, 100, 0}}, {0, {0}}};
    int added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contacts);
        auto contacts = ServiceLocator::get<ContactRepository>(hub());
        // Removes the contacts of the case before, so the pages and cards counted below belong to
        // this case alone.
        std::vector<ObjectId> ids;
        for (const Contact &k : contacts->getAll<Contact>())
            ids.push_back(ObjectId(k.id));
        contacts->removeMany<Contact>(ids);
        addMany(c.contacts);
        added += c.contacts;
        VcfExporter exporter(hub());
        runExport(exporter);
        EXPECT_EQ(exporter.pagesRead(), c.pages);
        // A page's read orders the whole book: it waits for a slice of its own.
        EXPECT_EQ(pagesBeforeTheLoopRan, 0u);
        EXPECT_EQ(exporter.status(), VcfExporter::done);
        EXPECT_EQ(read(expectedPath()).count(u"END:VCARD\r\n"_s), c.contacts) << "the second export replaces the first";
    }
    // The case without contacts runs last, over the file of 200 cards. An empty text here means
    // the old file was replaced by an empty one; had it been removed, read() would give its
    // marker.
    EXPECT_EQ(read(expectedPath()), QString()) << "with no contacts the file is empty";
    EXPECT_FALSE(QFile::exists(expectedPath() + u".part"_s));
}

TEST_F(VcfExporterTest, AFolderOrFileThatCannotBeWrittenLeavesNoFile)
{
    addMany(3);
    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    const QString folder = documents.path() + u"/dravonel"_s;
    // The cases build on one another and must stay in this order: each later one first removes the
    // obstacle of the one before. They block three successive steps: making the folder, opening
    // the .part file and giving the result its final name. In the last, the inner folder x keeps
    // the folder in the way from being empty.
    const Case cases[] = {
        {"the folder's name is a file", [&] {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"the written name is a folder", [&] {
             QFile::remove(folder);
             ASSERT_TRUE(QDir().mkpath(expectedPath() + u".part"_s));
         }},
        {"the file's name is a folder", [&] {
             QDir(expectedPath() + u".part"_s).removeRecursively();
             ASSERT_TRUE(QDir().mkpath(expectedPath() + u"/x"_s));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        failures.clear();
        VcfExporter exporter(hub());
        runExport(exporter);
        // The user gets the same single message whichever step failed, and the exporter returns to
        // ready with no path to open.
        EXPECT_EQ(failures, QStringList{u8("خطایی رخ داده است (کد 102)")});
        EXPECT_EQ(exporter.status(), VcfExporter::ready);
        EXPECT_TRUE(exporter.savedPath().isEmpty());
        // Asks for a file and not for mere existence, because the test itself has put folders
        // under these names.
        EXPECT_FALSE(QFileInfo(expectedPath()).isFile());
        EXPECT_FALSE(QFileInfo(expectedPath() + u".part"_s).isFile());
        EXPECT_FALSE(exporter.openFolder());
    }
}

// The 400 contacts make the run long enough to be cut off at different points. Destroying the
// exporter stands for closing the dialog, and afterwards neither the .part file nor an unfinished
// result may remain.
TEST_F(VcfExporterTest, ClosingTheDialogStopsTheExportAndLeavesNoFile)
{
    addMany(400);
    for (int stopAt = 0; stopAt < 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        auto exporter = std::make_unique<VcfExporter>(hub());
        exporter->setClock([] { return QDateTime(QDate(2024, 9, 26), QTime(9, 7)); });
        int changes = 0;
        exporter->exportContacts([&](const VcfExporter &) { ++changes; });
        // Gone at once, after a turn of the event loop, or while the file is written.
        if (stopAt > 0)
            QCoreApplication::processEvents();
        if (stopAt > 1) {
            // Waits for more callbacks than there are contacts, so the run is well under way
            // before it is cut off.
            ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 400; }, kPatience));
        }
        // An export that ended before the close keeps its file, as it should.
        const bool finished = exporter->status() == VcfExporter::done;
        exporter.reset();
        // Work already handed to the thread pool may outlive the exporter. The checks wait for the
        // pool to fall idle, or a late write could create a file after they had passed.
        ASSERT_TRUE(QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, kPatience));
        if (!finished) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(expectedPath()); }, kPatience));
        }
        EXPECT_FALSE(QFile::exists(expectedPath() + u".part"_s));
        // The fixed clock gives the next round the same path, so a file kept by a finished run
        // must not be left for it to find.
        QFile::remove(expectedPath());
    }
}

TEST_F(VcfExporterTest, TheDialogAtEachStatus)
{
    addMany(120);
    std::vector<QString> revealed;
    // Takes the place of opening the folder on the desktop and reports success. The folders are
    // gathered over both appearances, so the checks look at the last one.
    FolderReveal::setLauncher([&](const QString &folder) {
        revealed.push_back(folder);
        return true;
    });
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // The dialog is opened twice for each appearance. The first time the panel is put into its
        // states by hand, without an export, to check how they look; the second time a click runs
        // a real export.
        AppDialog *dialog = VcfExportDialog::openFor(hub(), &window);
        ASSERT_TRUE(clock.advanceUntil([dialog] { return dialog->progress() >= 1; }, 3000));
        EXPECT_EQ(dialog->options().title, u8("خروجی vcf از دفترچه تلفن دراونل"));
        auto *panel = qobject_cast<ExportPanel *>(dialog->body());
        ASSERT_TRUE(panel);
        auto *exporter = panel->findChild<VcfExporter *>(u"vcfExporter"_s);
        ASSERT_TRUE(exporter);
        exporter->setClock([] { return QDateTime(QDate(2024, 9, 26), QTime(9, 7)); });
        ASSERT_EQ(panel->buttons().size(), 1);
        EXPECT_EQ(panel->buttons()[0]->labelText()->text(), u8("شروع عملیات"));
        EXPECT_FALSE(panel->folderText()->isVisible());
        saveScreen(&window, u"vcf_ready"_s);
        // The bar as it stands one card in eight, and with nothing to count.
        panel->showRunning(15, 120);
        // Goes just past the length of the bar's animation, so the share shown is the final one:
        // 15 of 120 is 0.125, written as 12.5 %.
        clock.advance(ExportProgressBar::kAnimationMs + 20);
        EXPECT_EQ(panel->progressBar()->text(), u"12.5 %"_s);
        EXPECT_DOUBLE_EQ(panel->progressBar()->shownShare(), 0.125);
        EXPECT_TRUE(panel->progressBar()->isVisible());
        EXPECT_TRUE(panel->buttons().isEmpty());
        EXPECT_EQ(panel->preparingText()->text(), u8("در حال آماده سازی اطلاعات"));
        saveScreen(&window, u"vcf_running"_s);
        // A total of zero must give 0 % instead of dividing by it.
        panel->showRunning(0, 0);
        EXPECT_EQ(panel->progressBar()->text(), u"0 %"_s);
        clock.advance(ExportProgressBar::kAnimationMs + 20);
        panel->showReady({});
        // The panel and the exporter found inside it go with the dialog, so both pointers are
        // fetched again from the new one before use.
        delete dialog;
        dialog = VcfExportDialog::openFor(hub(), &window);
        ASSERT_TRUE(clock.advanceUntil([dialog] { return dialog->progress() >= 1; }, 3000));
        panel = qobject_cast<ExportPanel *>(dialog->body());
        exporter = panel->findChild<VcfExporter *>(u"vcfExporter"_s);
        exporter->setClock([] { return QDateTime(QDate(2024, 9, 26), QTime(9, 7)); });
        QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        // The click starts the export at once, before the event loop turns again.
        EXPECT_NE(exporter->status(), VcfExporter::ready);
        // Two kinds of time are at work: the export needs real waiting with a turning event loop,
        // while the animations move only when the test's clock is advanced, as done next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exporter->status() == VcfExporter::done; }, kPatience));
        clock.advance(300);
        ASSERT_EQ(panel->buttons().size(), 1);
        EXPECT_EQ(panel->buttons()[0]->labelText()->text(), u8("خُب!"));
        EXPECT_EQ(panel->progressBar()->text(), u"100 %"_s);
        // The dialog says where the file went.
        EXPECT_TRUE(panel->folderText()->isVisible());
        // The path is wrapped in U+2066 and U+2069, a left-to-right isolate and its end, so its
        // slashes and parts keep their order inside the right-to-left sentence.
        EXPECT_EQ(panel->folderText()->text(), u8("فایل در این پوشه ذخیره شد:\n") + QChar(0x2066)
                                                   + QDir::toNativeSeparators(documents.path() + u"/dravonel"_s)
                                                   + QChar(0x2069));
        saveScreen(&window, u"vcf_done"_s);
        // In the done state the single button opens the folder through the launcher; it does not
        // close the dialog.
        QTest::mouseClick(panel->buttons()[0], Qt::LeftButton);
        ASSERT_FALSE(revealed.empty());
        EXPECT_EQ(revealed.back(), documents.path() + u"/dravonel"_s);
        EXPECT_EQ(ModalRoute::topmost(&window), dialog) << "the dialog stays open";
        delete dialog;
    }
}
