/*
 * Drives the story picture page through its widgets, from the chooser over the editor of a chosen
 * design to the picture files on disk. SetUp() replaces the window service, the save folders and
 * the folder launcher with lambdas over the test's own members, so a test steers the page through
 * maximised and withDownloads and reads back maximiseCalls and revealed. A test opens a page with
 * open() or openDesign() and then compares pixels of captured() with colours from over(), or saves
 * and looks into the dravonel folders. Fades and the delay before a capture run on the test clock,
 * so clock has to be advanced past them before the result is there. Opening a page deletes the one
 * before it, and pointers into the old one must not be used again.
 */
#include "FilePrintFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "common/frames/PageFrame.h"
#include "common/text/AppText.h"
#include "files/story/StoryDesigns.h"
#include "files/story/StoryImagePage.h"
#include "files/story/StoryImageSaving.h"
#include "files/story/StoryTemplateEditor.h"
#include "platform/FolderReveal.h"
#include "services/files/StoryTexts.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <qcoro/qcorotask.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The colour a fill at that opacity gives over the background.
QColor over(const QColor &fill, double opacity, const QColor &background)
{
    // Weights one channel by the opacity and rounds to the nearest whole. For kPurple500 at 0.9
    // over kBlue50 red is 156 * 0.9 + 227 * 0.1 = 163.1, so 163.
    const auto mix = [&](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(fill.red(), background.red()), mix(fill.green(), background.green()),
                  mix(fill.blue(), background.blue()));
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // The tolerance holds for each channel on its own, so colours that differ by 3 in red, green
    // and blue at once still pass. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult pixelIs(const QImage &image, int x, int y, const QColor &expected)
{
    // x and y are pixels of the image. They equal widget coordinates as long as the picture was
    // captured at ratio 1, which is the default of captured().
    const QColor found = image.pixelColor(x, y);
    if (near(found, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << "," << y << ") " << hex(found).toStdString()
                                         << " instead of " << hex(expected).toStdString();
}

// What the pixel tests expect where no cell is painted. It belongs to the palette the editor
// starts with, so those tests must not change the palette before they capture.
const QColor kBlue50(0xE3, 0xF2, 0xFD);
const QColor kPurple500(0x9C, 0x27, 0xB0);
const QColor kDeepOrange500(0xFF, 0x57, 0x22);
const QColor kDeepPurple600(0x5E, 0x35, 0xB1);
const QColor kTeal500(0x00, 0x96, 0x88);

// Fixture with one page at a time on the test window, two temporary folders in place of the user's
// documents and downloads, and counters for what the page asks of the platform.
class StoryImageTest : public FilePrintTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last below, so the handlers are
        // installed on a ready fixture and removed before it goes.
        FilePrintTest::SetUp();
        // Wide enough for the body to reach its full 700, which the pixel coordinates in the
        // design tests count on.
        window.resize(1920, 1080);
        // The first function answers whether the window is maximised, the second maximises it. The
        // second also flips the answer, so a later question gets true.
        StoryWindowService::setHandler({[this] { return maximised; }, [this] {
                                            ++maximiseCalls;
                                            maximised = true;
                                        }});
        // The lambda reads withDownloads when it is called, so a test can still switch the
        // downloads folder off after SetUp() has run.
        StoryImageFolders::setProvider([this] {
            return StoryImageFolders{documents.path(),
                                     withDownloads ? std::optional<QString>(downloads.path()) : std::nullopt};
        });
        // Records the folder in place of opening a file manager and reports success.
        FolderReveal::setLauncher([this](const QString &folder) {
            revealed.append(folder);
            return true;
        });
    }
    void TearDown() override
    {
        // The page goes while the handlers it may call are still in place. After that the empty
        // handlers drop the lambdas, which hold this and would dangle once the fixture is
        // destroyed.
        delete page;
        StoryWindowService::setHandler({});
        StoryImageFolders::setProvider({});
        FolderReveal::setLauncher({});
        FilePrintTest::TearDown();
    }

    // Writes the id as a JSON number, as in {"file_id":12}. The same id in quotes is one of the
    // queries that leave the page waiting.
    QString queryOf(qint64 id) const { return u"{\"file_id\":"_s + QString::number(id) + u"}"_s; }

    StoryImagePage *open(const QString &query)
    {
        // On the first call page is null and the delete does nothing. Later it ends the old page,
        // so an editor fetched from that page is dead from here on.
        delete page;
        page = new StoryImagePage(services(), query, &window);
        // The page gets its size once, by hand. A test that resizes the window afterwards has to
        // set the page's geometry again.
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        // The 20 ms on top make sure that the fade is over and not just at its last step.
        clock.advance(StoryImagePage::kFadeMs + 20);
        return page;
    }
    // The page of the apartment with the design open.
    StoryTemplateEditor *openDesign(int design)
    {
        // The apartment is created once per test. Further calls reuse its id, so a loop over the
        // designs works on the same file.
        if (!apartmentId)
            apartmentId = apartment().id;
        open(queryOf(*apartmentId));
        // The design is chosen through the state holder and not by a click. The editor is read
        // after the fade and may be null, which is why callers check it.
        page->bloc().add(StoryTemplateSelected{design});
        clock.advance(StoryImagePage::kFadeMs + 20);
        return page->editor();
    }
    // At ratio 1 one image pixel is one widget pixel, and at 1.25 a width of 700 becomes 875.
    QImage captured(double ratio = 1) { return captureStoryArea(page->editor()->designArea(), ratio); }

    // Returns the topmost route if it is an AppDialog and null otherwise, also when nothing is
    // open. The dialog is settled before it is handed out, so that it can be clicked straight
    // away.
    AppDialog *dialog()
    {
        auto *shown = qobject_cast<AppDialog *>(topRoute());
        if (shown)
            settle(shown);
        return shown;
    }
    // Clicks the first AppButton inside the dialog and waits until the dialog is gone, so shown
    // must not be used after the call. A failed assertion leaves this helper but does not stop the
    // calling test.
    void pressDialogButton(AppDialog *shown)
    {
        auto *button = shown->findChild<AppButton *>();
        ASSERT_NE(button, nullptr);
        // Closing destroys the dialog. The guarded pointer turns null then, where a plain one
        // would dangle.
        QPointer<AppDialog> guard(shown);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(gone(guard, clock));
    }
    QStringList saved(const QTemporaryDir &root) const
    {
        // Sorted by name, which for names of equal length made of digits is also the order of
        // their numbers. A folder that does not exist yet gives an empty list.
        return QDir(root.filePath(u"dravonel"_s)).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    }

    // A child of window, yet deleted by hand in open() and TearDown(), so that a test can replace
    // it and its end comes before the handlers are removed.
    StoryImagePage *page = nullptr;
    std::optional<qint64> apartmentId;
    QTemporaryDir documents;
    QTemporaryDir downloads;
    bool withDownloads = true;
    // True by default, so that a save goes straight through. Set it to false before pressing save
    // to get the advice to maximise.
    bool maximised = true;
    int maximiseCalls = 0;
    // One entry per launcher call in the order of the calls. Repeated folders are kept, so the
    // length also tells how often a folder was opened.
    QStringList revealed;
};

// ---- the page and its state holder

TEST_F(StoryImageTest, TheQueryOpensTheChooserOrLeavesThePageWaiting)
{
    const File file = apartment();
    struct Case {
        QString query;
        InstagramStatus status;
        bool hasFile;
    };
    // The first two queries hold a numeric id and open the chooser, whether the file exists or
    // not. Empty text, an array, a missing key, an id in quotes and cut-off JSON leave the status
    // at open.
    const Case cases[] = {
        {queryOf(file.id), InstagramStatus::selectTemplate, true},
        {queryOf(file.id + 1000), InstagramStatus::selectTemplate, false}, // a deleted file: placeholders
        {u""_s, InstagramStatus::open, false},
        {u"[1,2]"_s, InstagramStatus::open, false},
        {u"{}"_s, InstagramStatus::open, false},
        {u"{\"file_id\":\"12\"}"_s, InstagramStatus::open, false},
        {u"{\"file_id\":"_s, InstagramStatus::open, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        open(c.query);
        const StoryImageState &state = page->bloc().state();
        EXPECT_EQ(state.status, c.status);
        EXPECT_EQ(state.file.has_value(), c.hasFile);
        // -1 stands for no chosen design. Sending it as an event later takes the page from the
        // editor back to the chooser.
        EXPECT_EQ(state.templateNumber, -1);
        // The rights depend on a usable query and not on the file, so the second case has rights
        // but no file.
        EXPECT_EQ(state.accessRights.has_value(), c.status != InstagramStatus::open);
        // The other cases have no file, and reading through the empty optional would be undefined.
        if (c.hasFile) {
            EXPECT_EQ(state.file->file().id, file.id);
        }
        EXPECT_EQ(page->chooser() != nullptr, c.status == InstagramStatus::selectTemplate);
    }
}

TEST_F(StoryImageTest, ChoosingADesignAndGoingBack)
{
    open(queryOf(apartment().id));
    EXPECT_EQ(page->title(), u"انتخاب قالب"_s);
    ASSERT_NE(page->chooser(), nullptr);
    ASSERT_EQ(page->chooser()->tiles().size(), 4);
    // Right to left: design 1 at the right of the first row, design 3 below it.
    const auto tiles = page->chooser()->tiles();
    EXPECT_GT(tiles[0]->x(), tiles[1]->x());
    EXPECT_EQ(tiles[0]->y(), tiles[1]->y());
    EXPECT_EQ(tiles[2]->x(), tiles[0]->x());
    EXPECT_EQ(tiles[2]->y(), tiles[0]->y() + StoryTemplateChooser::kRowHeight);
    EXPECT_EQ(tiles[0]->height(), StoryTemplateChooser::kRowHeight);

    // The list counts from 0 and the designs from 1, so the tile at index 3 opens design 4.
    QTest::mouseClick(tiles[3], Qt::LeftButton);
    clock.advance(StoryImagePage::kFadeMs + 20);
    EXPECT_EQ(page->bloc().state().status, InstagramStatus::normal);
    EXPECT_EQ(page->title(), u"قالب 4"_s);
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->templateNumber(), 4);

    // Back from the editor: the chooser again, the page stays.
    EXPECT_FALSE(QCoro::waitFor(page->willPop()));
    // willPop() answered false because the page used the step back itself. The chooser is in place
    // and the editor gone once this fade has ended.
    clock.advance(StoryImagePage::kFadeMs + 20);
    EXPECT_EQ(page->title(), u"انتخاب قالب"_s);
    EXPECT_EQ(page->bloc().state().templateNumber, -1);
    EXPECT_NE(page->chooser(), nullptr);
    EXPECT_EQ(page->editor(), nullptr);
    // Back from the chooser leaves.
    EXPECT_TRUE(QCoro::waitFor(page->willPop()));
}

TEST_F(StoryImageTest, TheBodyKeepsToSevenHundredInTheMiddle)
{
    // The margin is half of what is left beside 700: (1920 - 700) / 2 = 610 and (1000 - 700) / 2 =
    // 150. From 700 downwards nothing is left and the margin stays 0 instead of turning negative.
    const struct {
        int width;
        int margin;
    } cases[] = {{1920, 610}, {1000, 150}, {700, 0}, {600, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(StoryImagePage::sideMargin(c.width), c.margin) << c.width;
    }
    // Resized before the design is opened, because open() copies the window's size to the page.
    window.resize(1000, 900);
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->x(), 150);
    EXPECT_EQ(editor->width(), 700);
    // The height is 5/4 of the width: 700 gives 875, and 600 gives 750 further down.
    EXPECT_EQ(editor->designArea()->size(), QSize(700, 875));
    window.resize(600, 900);
    // The page does not follow the window here, so it gets the new size by hand. It is the same
    // page, so editor is still valid.
    page->setGeometry(0, 0, 600, 900);
    clock.advance(20);
    EXPECT_EQ(editor->x(), 0);
    EXPECT_EQ(editor->designArea()->size(), QSize(600, 750));
}

TEST_F(StoryImageTest, ADesignChangeCrossFadesOverTwoHundredMilliseconds)
{
    open(queryOf(apartment().id));
    // Both directions are tried: 1 fades the chooser out, -1 fades the editor out.
    for (const int design : {1, -1}) {
        page->bloc().add(StoryTemplateSelected{design});
        // No time passes, so the outgoing widget is caught at the start of its fade.
        clock.advance(0);
        QWidget *outgoing = page->fadingOut();
        ASSERT_NE(outgoing, nullptr);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(outgoing->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        clock.advance(StoryImagePage::kFadeMs / 2);
        // Read at half time, before the fade ends and fadingOut() turns null. effect must not be
        // used after the next advance.
        EXPECT_NEAR(effect->opacity(), 0.5, 0.1);
        clock.advance(StoryImagePage::kFadeMs / 2 + 20);
        EXPECT_EQ(page->fadingOut(), nullptr);
    }
}

// ---- the editor

TEST_F(StoryImageTest, TheEditorStartsFromTheFileAndTheDefaults)
{
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    // Composed from the same file and rights the page holds, so this checks that the texts reach
    // the fields and not how they are worded. The agency is the one spelled out.
    const StoryTexts expected = composeStoryTexts(&*page->bloc().state().file, *page->bloc().state().accessRights);
    EXPECT_EQ(editor->text(StoryText::city)->text(), expected.city);
    EXPECT_EQ(editor->text(StoryText::code)->text(), expected.code);
    EXPECT_EQ(editor->text(StoryText::agency)->text(), u"املاک آفتاب"_s);
    EXPECT_EQ(editor->text(StoryText::phone)->text(), expected.phone);
    // Counts through the enumerators, so extra1 to extra8 must stay next to each other in
    // StoryText.
    for (int i = int(StoryText::extra1); i <= int(StoryText::extra8); ++i)
        EXPECT_EQ(editor->text(StoryText(i))->text(), u"---"_s);
    EXPECT_EQ(editor->text(StoryText::custom)->text(), u"هر چه می خواهد دل تنگت بگو"_s);
    EXPECT_EQ(editor->flags(), StoryFlags{});
    EXPECT_EQ(editor->palette(), 2);
    // The labels are compared in order because other tests reach a toggle by its index, such as
    // toggles()[0] for the extra field.
    QStringList labels;
    for (LabeledCheckbox *toggle : editor->toggles())
        labels.append(toggle->labelText()->text());
    EXPECT_EQ(labels, (QStringList{u"فیلد اضافه"_s, u"متن دلخواه"_s, u"لایه تاریک"_s, u"تصاویر فایل"_s, u"قیمت"_s,
                                   u"کد فایل"_s}));
    ASSERT_EQ(editor->swatches().size(), 7);
    // The palette number is the index of its swatch, so palette 2 selects the third of the seven.
    EXPECT_TRUE(editor->swatches()[2]->options().selected);
    EXPECT_EQ(editor->saveButton()->labelText()->text(), u"ذخیره تصاویر"_s);
    EXPECT_EQ(editor->saveButton()->height(), 65);

    // A file that is gone: placeholders, and the design still draws.
    open(queryOf(99999));
    // open() has deleted the old page, so from here on the editor is fetched through page and the
    // old pointer is left alone.
    page->bloc().add(StoryTemplateSelected{1});
    clock.advance(StoryImagePage::kFadeMs + 20);
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->text(StoryText::code)->text(), u"---"_s);
    EXPECT_EQ(captured().size(), QSize(700, 700));
    QStringList design1;
    for (LabeledCheckbox *toggle : page->editor()->toggles())
        design1.append(toggle->labelText()->text());
    // Design 1 has a toggle of its own for the third and for the fourth row, where design 2 has a
    // single one that sets both flags.
    EXPECT_EQ(design1.mid(0, 3), (QStringList{u"ردیف سوم"_s, u"ردیف چهارم"_s, u"متن دلخواه"_s}));
}

TEST_F(StoryImageTest, TheExtraFieldShowsAndHidesTheLeftColumn)
{
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    // Collects the texts at the left edge between y = 50 and y = 370, which is eight rows of 40,
    // and so leaves out cells further down. It holds editor by reference and therefore reads
    // design 4 after the pointer is reassigned below.
    const auto leftCells = [&] {
        QStringList texts;
        for (StoryCell *cell : editor->designArea()->cells())
            if (cell->x() == 0 && cell->y() >= 50 && cell->y() < 50 + 8 * 40)
                texts.append(cell->field()->text());
        return texts;
    };
    EXPECT_TRUE(leftCells().isEmpty());
    // One click has to switch both flags, since this design has no toggle for a single row.
    QTest::mouseClick(editor->toggles()[0], Qt::LeftButton);
    EXPECT_TRUE(editor->flags().thirdRow && editor->flags().fourthRow);
    EXPECT_EQ(leftCells(), QStringList(8, u"---"_s));
    QTest::mouseClick(editor->toggles()[0], Qt::LeftButton);
    EXPECT_FALSE(editor->flags().thirdRow || editor->flags().fourthRow);
    EXPECT_TRUE(leftCells().isEmpty());

    // Design 4 shows the extras too.
    editor = openDesign(4);
    // The flags are set directly, without a click. Members that are not named in the braces are
    // false.
    editor->setFlags({.thirdRow = true, .fourthRow = true});
    EXPECT_EQ(leftCells(), QStringList(8, u"---"_s));
}

TEST_F(StoryImageTest, ATapSelectsTheWholeTextSoTypingReplacesIt)
{
    StoryTemplateEditor *editor = openDesign(1);
    ASSERT_NE(editor, nullptr);
    StoryTextField *city = nullptr;
    // The field is found through its controller and not by its place, so the test does not depend
    // on how the design arranges its fields.
    for (StoryTextField *field : editor->designArea()->fields())
        if (field->controller() == editor->text(StoryText::city))
            city = field;
    ASSERT_NE(city, nullptr);
    const QString before = city->text();
    ASSERT_FALSE(before.isEmpty());
    // A click at the left end of the field would otherwise just place the caret. The selection has
    // to cover the whole text, or the typed city would be added to the old one.
    QTest::mouseClick(city, Qt::LeftButton, {}, QPoint(5, city->height() / 2));
    EXPECT_EQ(city->selectedText(), before);
    typeInto(city, u"کرج"_s);
    EXPECT_EQ(editor->text(StoryText::city)->text(), u"کرج"_s);
    // The text stays across a rebuild of the design.
    editor->setPalette(4);
    bool found = false;
    // The fields are looked up again because the rebuild may have replaced them, so city is not
    // used here. The text lives on in the controller, which the editor keeps.
    for (StoryTextField *field : editor->designArea()->fields())
        found = found || (field->controller() == editor->text(StoryText::city) && field->text() == u"کرج"_s);
    EXPECT_TRUE(found);
}

TEST_F(StoryImageTest, PicturesArePickedWithoutWaitingInALoop)
{
    StoryTemplateEditor *editor = openDesign(3);
    ASSERT_NE(editor, nullptr);
    const QString picture = documents.filePath(u"logo.png"_s);
    QImage square(40, 40, QImage::Format_RGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(picture));

    for (const bool logo : {true, false}) {
        const QString logoBefore = editor->logoPath(), backgroundBefore = editor->backgroundPath();
        // The call must return while the picker is open. If it waited for an answer, the test
        // would hang on this line.
        editor->pickImage(logo);
        // The picker may be destroyed when it closes, so it is held by a guarded pointer.
        QPointer<QFileDialog> picker = editor->openPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->isVisible());
        picker->reject(); // cancelled: nothing changes
        clock.advance(20);
        // Both paths are checked after a cancel. In the second round logoPath() already holds the
        // picture, so this also shows that cancelling the background leaves the logo alone.
        EXPECT_EQ(editor->logoPath(), logoBefore);
        EXPECT_EQ(editor->backgroundPath(), backgroundBefore);

        editor->pickImage(logo);
        picker = editor->openPicker();
        ASSERT_NE(picker, nullptr);
        // Stands in for the user's choice: the signal is emitted by hand and the dialog closed
        // after it, so the path must be taken from the signal.
        Q_EMIT picker->fileSelected(picture);
        picker->close();
        clock.advance(20);
        EXPECT_EQ(logo ? editor->logoPath() : editor->backgroundPath(), picture);
    }
}

// ---- the designs

TEST_F(StoryImageTest, DesignsHaveTheirSizesAtEachPixelRatio)
{
    const double ratio = window.devicePixelRatioF();
    // The second run of this test sets the display's ratio to 1.25.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"1.25"_s) {
        EXPECT_DOUBLE_EQ(ratio, 1.25);
    }
    for (const int design : {1, 2, 3, 4}) {
        SCOPED_TRACE(design);
        StoryTemplateEditor *editor = openDesign(design);
        ASSERT_NE(editor, nullptr);
        // Design 1 is square, and the others are 4 to 5.
        const int tall = design == 1 ? 700 : 875;
        EXPECT_EQ(editor->designArea()->size(), QSize(700, tall));
        EXPECT_EQ(captured(1).size(), QSize(700, tall));
        // 875 * 1.25 is 1093.75 and is rounded up to 1094. The expected size of the saved file
        // below is rounded up too, less 1e-9, so that a product a hair above a whole number does
        // not gain a pixel.
        EXPECT_EQ(captured(1.25).size(), design == 1 ? QSize(875, 875) : QSize(875, 1094));
        // What the save writes: the display's own ratio (1.25 under QT_SCALE_FACTOR=1.25).
        const QSize expected(int(std::ceil(700 * ratio - 1e-9)), int(std::ceil(tall * ratio - 1e-9)));
        // The picture is taken after kCaptureDelayMs, so the file exists only once the clock has
        // passed that delay.
        editor->saveImage();
        clock.advance(StoryTemplateEditor::kCaptureDelayMs + 20);
        const QStringList files = saved(documents);
        ASSERT_FALSE(files.isEmpty());
        EXPECT_EQ(QImageReader(documents.filePath(u"dravonel/"_s + files.last())).size(), expected);
        // Closes the dialog of this save, so that it does not stay on top when the next design is
        // opened.
        if (auto *shown = dialog())
            pressDialogButton(shown);
        // Empties the folder for the next design, so that files.last() there is its own picture.
        QDir(documents.filePath(u"dravonel"_s)).removeRecursively();
    }
    // Numbers beside the four designs give an empty size.
    EXPECT_EQ(storyDesignSize(5, 700), QSize(0, 0));
    EXPECT_EQ(storyDesignSize(-1, 700), QSize(0, 0));
}

TEST_F(StoryImageTest, DesignOneRowsStartAtTheirTops)
{
    StoryTemplateEditor *editor = openDesign(1);
    ASSERT_NE(editor, nullptr);
    // Captured before the flags are set, while the third and fourth rows are still off.
    QImage image = captured();
    // Two rows only: under them the background.
    EXPECT_TRUE(pixelIs(image, 697, 2, over(kPurple500, 0.9, kBlue50)));
    // x = 697 lies 3 in from the right edge, in the city column. y = 40 is 2 below the top of the
    // second row, and 74 is 2 below the place where a third would start.
    EXPECT_TRUE(pixelIs(image, 697, 40, over(kPurple500, 0.7, kBlue50)));
    EXPECT_TRUE(pixelIs(image, 697, 74, kBlue50));

    editor->setFlags({.thirdRow = true, .fourthRow = true});
    image = captured();
    // The tops follow from row heights of 38, 34 and 30: 0 + 38 = 38, 38 + 34 = 72, 72 + 30 = 102.
    // The opacity belongs to the row and is the same in its columns.
    const struct {
        int top;
        double opacity;
    } rows[] = {{0, 0.9}, {38, 0.7}, {72, 0.6}, {102, 0.6}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.top);
        // The city column at the right, the district column next to it.
        EXPECT_TRUE(pixelIs(image, 697, row.top + 1, over(kPurple500, row.opacity, kBlue50)));
        EXPECT_TRUE(pixelIs(image, 522, row.top + 1, over(kDeepOrange500, row.opacity, kBlue50)));
        EXPECT_TRUE(pixelIs(image, 2, row.top + 1, over(QColor(0xFF, 0xC1, 0x07), row.opacity, kBlue50)));
        // An edge can be seen only where the opacity changes, which is from 0.9 to 0.7 at 38 and
        // from 0.7 to 0.6 at 72. Above the first row there is nothing, and the last two rows share
        // 0.6.
        if (row.top == 38 || row.top == 72) {
            EXPECT_FALSE(near(image.pixelColor(697, row.top - 1), image.pixelColor(697, row.top + 1), 1));
        }
    }
    // The last row ends at 102 + 30 = 132, so 131 is still painted and 133 is background again.
    EXPECT_TRUE(pixelIs(image, 697, 131, over(kPurple500, 0.6, kBlue50)));
    EXPECT_TRUE(pixelIs(image, 697, 133, kBlue50));
    // The contact block: shade 500 over shade 800 of the blue palette.
    EXPECT_TRUE(pixelIs(image, 697, 700 - 39 - 15, QColor(0x21, 0x96, 0xF3)));
    EXPECT_TRUE(pixelIs(image, 2, 700 - 8 - 2, QColor(0x15, 0x65, 0xC0)));
}

TEST_F(StoryImageTest, DesignThreeRoundsBothInnerCornersAndDesignTwoOne)
{
    const struct {
        int design;
        bool bottomRounded;
    } cases[] = {{2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.design);
        StoryTemplateEditor *editor = openDesign(c.design);
        ASSERT_NE(editor, nullptr);
        // The left column is drawn only with the extra rows on, and the mirrored checks at the end
        // need it.
        editor->setFlags({.thirdRow = true, .fourthRow = true});
        const QImage image = captured();
        const QColor first = over(kDeepPurple600, 0.6, kBlue50);
        // Right column, cell 1 (610..700 × 50..90): its top-left corner is always round.
        EXPECT_TRUE(pixelIs(image, 611, 51, kBlue50));
        // 1 in from the left side and 2 above the bottom: a round corner leaves the background
        // there, a square one the fill. This corner tells the two designs apart.
        EXPECT_TRUE(pixelIs(image, 611, 88, c.bottomRounded ? kBlue50 : first));
        EXPECT_TRUE(pixelIs(image, 640, 70, first));
        // Its outer side is square.
        EXPECT_TRUE(pixelIs(image, 699, 51, first));
        // Cell 8 (610..700 × 330..370) rounds its bottom-left, and its top-left in design 3.
        const QColor last = over(QColor(0xF4, 0x51, 0x1E), 0.6, kBlue50);
        // Cell 8 starts at 50 + 7 * 40 = 330 and ends at 370, so y = 368 lies in its bottom corner
        // and 331 in its top one.
        EXPECT_TRUE(pixelIs(image, 611, 368, kBlue50));
        EXPECT_TRUE(pixelIs(image, 611, 331, c.bottomRounded ? kBlue50 : last));
        // The left column mirrors it: cell 1 (0..90 × 50..90).
        const QColor teal = over(kTeal500, 0.6, kBlue50);
        EXPECT_TRUE(pixelIs(image, 88, 51, kBlue50));
        EXPECT_TRUE(pixelIs(image, 88, 88, c.bottomRounded ? kBlue50 : teal));
        EXPECT_TRUE(pixelIs(image, 1, 51, teal));
    }
}

TEST_F(StoryImageTest, DesignFourCutsItsCellsAtTwentyDegrees)
{
    StoryTemplateEditor *editor = openDesign(4);
    ASSERT_NE(editor, nullptr);
    const QImage image = captured();
    const QColor first = over(kDeepPurple600, 0.6, kBlue50);
    const QColor second = over(kDeepPurple600, 0.7, kBlue50);
    // Cell 1 (560..700 × 50..90) is cut at the bottom left, cell 2 (90..130) at the top left.
    EXPECT_TRUE(pixelIs(image, 566, 53, first));
    // The slanted side moves in by tan 20° = 0.364 per pixel of height. At y = 53 that is about 1,
    // so x = 566, which is 6 in, is filled. At y = 85 it is about 12.7, and the same x is
    // background.
    EXPECT_TRUE(pixelIs(image, 566, 85, kBlue50));
    EXPECT_TRUE(pixelIs(image, 566, 93, kBlue50));
    EXPECT_TRUE(pixelIs(image, 566, 127, second));
    // The cut runs 14.56 wide over the 40 of a cell: at mid-height 7.3 in from the edge.
    EXPECT_TRUE(pixelIs(image, 560 + 4, 70, kBlue50));
    EXPECT_TRUE(pixelIs(image, 560 + 11, 70, first));
    // Contact cells are (700 - 50) / 2 = 325 wide and 35 high.
    int contact = 0;
    // The comparison counts as 0 or 1, so contact is the number of cells of that size from y = 875
    // - 44 - 35 = 796 downwards.
    for (StoryCell *cell : editor->designArea()->cells())
        if (cell->y() >= 875 - 44 - 35)
            contact += cell->size() == QSize(325, 35);
    EXPECT_EQ(contact, 4);
}

TEST(SlantedCellClipperTest, KeepsThePolygonOfEachCorner)
{
    // The cut is the height times tan 20°: 40 * 0.364 = 14.56 and 35 * 0.364 = 12.74. It depends
    // on the height and not on the width.
    const double t = SlantedCellClipper::cut(40);
    EXPECT_NEAR(t, 14.56, 0.01);
    EXPECT_NEAR(SlantedCellClipper::cut(35), 12.74, 0.01);
    // Each pair lies near the slanted side of a 140 × 40 cell. For topRight the side at y = 2 is
    // still 38 * 0.364 = 13.8 in, at x = 126.2, so (138, 2) is outside. At y = 38 it is at 139.3,
    // and (130, 38) is inside.
    const struct {
        SlantedCorner corner;
        QPointF inside, outside;
    } cases[] = {
        {SlantedCorner::topRight, {130, 38}, {138, 2}},
        {SlantedCorner::bottomRight, {130, 2}, {138, 38}},
        {SlantedCorner::topLeft, {10, 38}, {2, 2}},
        {SlantedCorner::bottomLeft, {10, 2}, {2, 38}},
    };
    for (const auto &c : cases) {
        const QPainterPath path = SlantedCellClipper{c.corner}.clip(QSizeF(140, 40));
        EXPECT_TRUE(path.contains(c.inside)) << int(c.corner);
        EXPECT_FALSE(path.contains(c.outside)) << int(c.corner);
        // Just one corner moves in, so the path still reaches all four sides of the cell.
        EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 140, 40));
    }
}

TEST_F(StoryImageTest, ThePriceRowKeepsItsSharesAndTheCustomTextItsPlace)
{
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    // Picks the cells at y = 875 - 75 - 35 = 765 and sorts them from left to right, because the
    // order of cells() says nothing certain about their places.
    const auto priceRow = [&] {
        QList<QRect> boxes;
        for (StoryCell *cell : editor->designArea()->cells())
            if (cell->y() == 875 - 75 - 35)
                boxes.append(cell->geometry());
        std::sort(boxes.begin(), boxes.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
        return boxes;
    };
    editor->setFlags({.price = true});
    // Two amounts with a gap of 70 between them (and 5 on each side of it).
    ASSERT_EQ(priceRow().size(), 2);
    // QRect::right() is the last column inside the box, left + width - 1, so the extra 1 is taken
    // off to get the free space: 5 + 70 + 5 = 80.
    EXPECT_EQ(priceRow()[1].left() - priceRow()[0].right() - 1, 80);
    // setFlags() replaces the whole set, so the price goes off here and the file code stands alone
    // in the row.
    editor->setFlags({.fileCode = true});
    ASSERT_EQ(priceRow().size(), 1);
    // The code is centred: (700 - 80) / 2 = 310.
    EXPECT_EQ(priceRow()[0], QRect(310, 875 - 110, 80, 35));
    editor->setFlags({.price = true, .fileCode = true});
    EXPECT_EQ(priceRow().size(), 3);

    editor->setFlags({.customText = true});
    ASSERT_NE(editor->designArea()->customBox(), nullptr);
    EXPECT_EQ(editor->designArea()->customBox()->geometry().top(), 0);
    // Half of the design's 700, which leaves (700 - 350) / 2 = 175 on either side.
    EXPECT_EQ(editor->designArea()->customBox()->width(), 350);
    EXPECT_EQ(editor->designArea()->customBox()->x(), 175);
    editor = openDesign(1);
    editor->setFlags({.customText = true});
    const QRect box = editor->designArea()->customBox()->geometry();
    // The tolerance of 1 covers QRect::center(), which rounds to whole pixels.
    EXPECT_NEAR(box.center().y(), 350, 1);
    EXPECT_NEAR(box.center().x(), 350, 1);
}

// ---- saving

TEST_F(StoryImageTest, ANotMaximisedWindowWritesNothingAndOffersToMaximise)
{
    // The answer has to be false before save is pressed, since the page asks the window service
    // and not the real window.
    maximised = false;
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    clock.advance(100);
    AppDialog *shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->options().title, u"ذخیره تصویر"_s);
    // Two paragraphs with an empty line between them.
    bool twoParagraphs = false;
    // The empty line shows as two line separators in a row within a single text, hence the count
    // of 2.
    for (AppText *text : shown->findChildren<AppText *>())
        twoParagraphs = twoParagraphs || text->text().count(QChar::LineSeparator) == 2;
    EXPECT_TRUE(twoParagraphs);
    EXPECT_TRUE(saved(documents).isEmpty());
    EXPECT_TRUE(saved(downloads).isEmpty());
    inBothAppearances([&] { save(&window, u"story_maximise_advice"_s); });
    auto *button = shown->findChild<AppButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->labelText()->text(), u"بزرگ کردن"_s);
    pressDialogButton(shown);
    EXPECT_EQ(maximiseCalls, 1);
    // The button maximises and does nothing more. The picture is not saved on the way, so the user
    // presses save again.
    EXPECT_TRUE(saved(documents).isEmpty());
}

TEST_F(StoryImageTest, TwoSavesWriteTwoNamesInBothFoldersAndOpenTheDownloadsOne)
{
    StoryTemplateEditor *editor = openDesign(3);
    ASSERT_NE(editor, nullptr);
    // A caret in a text must not reach the picture.
    StoryTextField *field = editor->designArea()->fields().first();
    // Gives the field a caret to lose. The save has to take the focus away before it captures,
    // which the loop checks after each picture.
    field->setFocus();
    std::vector<QString> reported;
    // Collects the second argument of the signal, the path that is reported to the user.
    QObject::connect(editor, &StoryTemplateEditor::saved, editor,
                     [&](const QString &, const QString &path) { reported.push_back(path); });
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        clock.advance(StoryTemplateEditor::kCaptureDelayMs + 20);
        EXPECT_FALSE(field->hasFocus());
        AppDialog *shown = dialog();
        ASSERT_NE(shown, nullptr);
        if (i == 0)
            inBothAppearances([&] { save(&window, u"story_saved"_s); });
        auto *open = shown->findChild<AppButton *>();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->labelText()->text(), u"باز کردن"_s);
        pressDialogButton(shown);
    }
    const QStringList inDocuments = saved(documents);
    ASSERT_EQ(inDocuments.size(), 2);
    EXPECT_NE(inDocuments[0], inDocuments[1]);
    // The copy keeps the name of the original, so one list serves for both folders.
    EXPECT_EQ(saved(downloads), inDocuments);
    for (const QString &name : inDocuments) {
        // Sixteen digits, the same length as the number the naming test hands to
        // storyImageFileName().
        EXPECT_TRUE(QRegularExpression(u"^\\d{16}\\.png$"_s).match(name).hasMatch()) << name.toStdString();
        QFile a(documents.filePath(u"dravonel/"_s + name)), b(downloads.filePath(u"dravonel/"_s + name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Compared byte by byte, so the downloads file must be a copy and not a second encoding
        // that merely looks the same.
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[0].startsWith(downloads.path()));
    // One entry for each of the two presses of the button: the dialog opens the folder and not the
    // picture itself.
    EXPECT_EQ(revealed, QStringList(2, QDir::cleanPath(downloads.filePath(u"dravonel"_s))));
    // The settings stay for the next save.
    EXPECT_EQ(editor->templateNumber(), 3);
}

TEST_F(StoryImageTest, WithoutADownloadsFolderTheDocumentsCopyIsReported)
{
    // Set before the save, when the provider is asked. The picture is then written once, and its
    // path in the documents is the one that is opened.
    withDownloads = false;
    StoryTemplateEditor *editor = openDesign(1);
    ASSERT_NE(editor, nullptr);
    editor->saveImage();
    clock.advance(StoryTemplateEditor::kCaptureDelayMs + 20);
    ASSERT_EQ(saved(documents).size(), 1);
    AppDialog *shown = dialog();
    ASSERT_NE(shown, nullptr);
    pressDialogButton(shown);
    EXPECT_EQ(revealed, QStringList{QDir::cleanPath(documents.filePath(u"dravonel"_s))});
}

TEST_F(StoryImageTest, AnEditorClosedWhileWaitingOpensNoDialog)
{
    StoryTemplateEditor *editor = openDesign(2);
    ASSERT_NE(editor, nullptr);
    editor->saveImage();
    // The event comes after saveImage() and before the clock moves, so the editor closes while its
    // save is still waiting.
    page->bloc().add(StoryTemplateSelected{-1});
    clock.advance(StoryImagePage::kFadeMs + 20);
    EXPECT_EQ(topRoute(), nullptr);
}

TEST(StoryImageSavingTest, NamesAndFolders)
{
    QTemporaryDir folder;
    EXPECT_EQ(storyImageFileName(folder.path(), 1700000000123456), u"1700000000123456.png"_s);
    // An empty file is enough to take the name, since it is the existence that counts. The next
    // call with the same number then moves on by one, from ...456 to ...457.
    QFile taken(folder.filePath(u"1700000000123456.png"_s));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(storyImageFileName(folder.path(), 1700000000123456), u"1700000000123457.png"_s);
    EXPECT_EQ(containingFolderOf(u"/home/a/Downloads/dravonel/1.png"_s), u"/home/a/Downloads/dravonel"_s);
    // Backslashes come back as forward slashes, so paths of both styles can be compared.
    EXPECT_EQ(containingFolderOf(u"C:\\Users\\a\\1.png"_s), u"C:/Users/a"_s);
    EXPECT_FALSE(copyToDownloadsFolder(folder.filePath(u"missing.png"_s), folder.path()).has_value());
    // The source lies directly in folder and the copy goes to its dravonel subfolder, so the two
    // do not collide although the root is the same.
    const auto copy = copyToDownloadsFolder(taken.fileName(), folder.path());
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, folder.path() + u"/dravonel/1700000000123456.png"_s);
    // A null picture yields no path instead of an empty file.
    EXPECT_FALSE(saveStoryImage(QImage(), folder.path()).has_value());
}

// ---- pictures

TEST_F(StoryImageTest, Screens)
{
    window.resize(1000, 1250);
    // Created outside the lambda, so that both appearances show the same file.
    const qint64 id = apartment().id;
    inBothAppearances([&] {
        open(queryOf(id));
        save(&window, u"story_chooser"_s);
        for (const int design : {1, 2, 3, 4}) {
            page->bloc().add(StoryTemplateSelected{design});
            clock.advance(StoryImagePage::kFadeMs + 20);
            StoryTemplateEditor *editor = page->editor();
            ASSERT_NE(editor, nullptr);
            // Taken before the flags change, so this picture shows the editor as it opens. The one
            // of the design area follows with the rows and texts switched on.
            save(&window, u"story_editor_"_s + QString::number(design));
            editor->setFlags({.thirdRow = true, .fourthRow = true, .customText = true, .darkLayer = design == 4,
                              .price = true, .fileCode = true});
            // Gives palettes 2 to 5 for the four designs, which stays within the seven swatches.
            editor->setPalette(design + 1);
            save(editor->designArea(), u"story_design_"_s + QString::number(design));
            // Returns to the chooser, so the next design opens from there as it does for a user.
            page->bloc().add(StoryTemplateSelected{-1});
            clock.advance(StoryImagePage::kFadeMs + 20);
        }
    });
}

} // namespace
