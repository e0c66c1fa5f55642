#include "FilePrintFixture.h"
#include "TestHelpers.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "files/print/FilePrintPage.h"
#include "files/print/PrintLayout.h"
#include "files/print/PrintSettingsDialog.h"
#include "platform/Share.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollBar>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The output of one poppler tool, or none when the tool is missing or fails.
std::optional<QString> poppler(const QString &tool, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(kPatience) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

class FilePrintPageTest : public FilePrintTest {
protected:
    void SetUp() override
    {
        FilePrintTest::SetUp();
        Share::setHandler([this](const std::vector<SharedFile> &files) {
            shared = files;
            return ShareResult::success;
        });
    }
    void TearDown() override
    {
        delete page;
        Share::setHandler({});
        FilePrintTest::TearDown();
    }
    FilePrintPage *open(const QString &fileId)
    {
        delete page;
        page = new FilePrintPage(services(), fileId, &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        QCoreApplication::processEvents();
        return page;
    }
    PrintSettingsDialog *openSettings()
    {
        page->settingsButton()->click();
        auto *dialog = qobject_cast<AppDialog *>(topRoute());
        if (!dialog)
            return nullptr;
        settle(dialog);
        return dialog->findChild<PrintSettingsDialog *>();
    }
    // The sheet of the open page as a PDF file in the test's folder.
    QString writePdf(const FilePrintState &state, const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(PrintLayout(state).pdf()) <= 0)
            return QString();
        return path;
    }

    QTemporaryDir folder;
    FilePrintPage *page = nullptr;
    std::vector<SharedFile> shared;
};

} // namespace

TEST_F(FilePrintPageTest, KnownFileShowsThePreviewAndAnUnknownOneAnEmptyPage)
{
    apartment();
    open(u"null"_s);
    EXPECT_FALSE(page->showsPreview());
    EXPECT_FALSE(page->settingsButton()->isVisibleTo(page));

    open(u"p-1"_s);
    ASSERT_TRUE(page->showsPreview());
    EXPECT_TRUE(page->settingsButton()->isVisibleTo(page));
    page->resize(1200, 760);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->preview()->width(), FilePrintPage::kPreviewWidth);
    QCoreApplication::processEvents();
    EXPECT_GT(page->previewRequests(), 0);
    // The sheet is drawn as wide as the column (less the scroll bar and the sheet's frame),
    // not fitted into the window's height: an A5 sheet 14.8 cm wide.
    const double sheetWidth = page->preview()->zoomFactor() * 14.8 / 2.54 * page->preview()->logicalDpiX();
    EXPECT_GT(sheetWidth, 0.85 * FilePrintPage::kPreviewWidth);
    EXPECT_LE(sheetWidth, FilePrintPage::kPreviewWidth);
    EXPECT_EQ(page->preview()->pageCount(), 1);
    EXPECT_EQ(page->printer().pageLayout().pageSize().id(), QPageSize::A5);
}

TEST_F(FilePrintPageTest, TheSheetFillsTheColumnAndZoomsInAndOut)
{
    apartment();
    open(u"p-1"_s);
    page->resize(1200, 760);
    ASSERT_TRUE(page->showsPreview());
    auto *view = page->preview()->findChild<QGraphicsView *>();
    ASSERT_NE(view, nullptr);
    // The sheet's width on the screen, and whether the view scrolls sideways.
    const auto drawnWidth = [&] {
        QCoreApplication::processEvents();
        return page->preview()->zoomFactor() * 14.8 / 2.54 * page->preview()->logicalDpiX();
    };
    const auto sideways = [&] { return view->horizontalScrollBar()->maximum() > 0; };
    const double fitted = drawnWidth();
    const int column = view->viewport()->width();
    EXPECT_GE(fitted, column - 2 * FilePrintPage::kSheetMargin - 1) << "the whole column, not nine tenths of it";
    EXPECT_LE(fitted, column);
    EXPECT_FALSE(sideways());

    struct Step {
        AppIconButton *button;
        double times; // the sheet's width against the fitted one
        bool scrollsSideways;
    };
    const Step steps[] = {
        {page->zoomInButton(), 1.25, true},
        {page->zoomInButton(), 1.5625, true},
        {page->zoomOutButton(), 1.25, true},
        {page->fitButton(), 1, false},
        {page->zoomOutButton(), 0.8, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.times);
        step.button->click();
        EXPECT_NEAR(drawnWidth(), fitted * step.times, 1);
        EXPECT_EQ(sideways(), step.scrollsSideways);
    }
    // Ctrl and the wheel zoom too; the zoom stays as the user left it over a new sheet.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_NEAR(drawnWidth(), fitted, 1);
    page->bloc().add(PrintSettingsChanged{false, true, true, true, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->bloc().state().showDescription; }));
    EXPECT_NEAR(drawnWidth(), fitted, 1);
    // Zooming stops at five times the column's width.
    for (int i = 0; i < 20; ++i)
        page->zoomInButton()->click();
    EXPECT_NEAR(drawnWidth(), fitted * FilePrintPage::kMaxZoom, 1);
}

TEST_F(FilePrintPageTest, SettingsDialogSendsItsCopyOnlyOnSave)
{
    apartment();
    open(u"p-1"_s);
    PrintSettingsDialog *dialog = openSettings();
    ASSERT_TRUE(dialog);
    const QStringList titles{u"نمایش توضیحات"_s, u"نمایش اطلاعات مالک"_s, u"نمایش مبالغ"_s, u"نمایش آدرس"_s,
                             u"نمایش اطلاعات تماس"_s};
    ASSERT_EQ(dialog->rows().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dialog->rows()[i]->titleText()->text(), titles[i]);
        EXPECT_TRUE(dialog->rows()[i]->value());
    }
    EXPECT_EQ(dialog->saveButton()->options().label, u"ذخیره تغییرات"_s);
    EXPECT_EQ(dialog->saveButton()->options().height, 55);

    // Closed without saving: the switches changed the dialog's copy only.
    dialog->rows()[0]->toggle()->click();
    EXPECT_FALSE(dialog->rows()[0]->value());
    QPointer<ModalRoute> route(topRoute());
    route->close();
    ASSERT_TRUE(gone(route, clock));
    EXPECT_TRUE(page->bloc().state().showDescription);

    const int requests = page->previewRequests();
    dialog = openSettings();
    ASSERT_TRUE(dialog);
    dialog->rows()[2]->toggle()->click();
    dialog->rows()[4]->toggle()->click();
    route = topRoute();
    dialog->saveButton()->click();
    ASSERT_TRUE(gone(route, clock));
    QCoreApplication::processEvents();
    const FilePrintState &state = page->bloc().state();
    EXPECT_TRUE(state.showDescription);
    EXPECT_FALSE(state.showPrices);
    EXPECT_FALSE(state.showContactInfo);
    EXPECT_EQ(state.detailCount, 3);
    EXPECT_GT(page->previewRequests(), requests);
}

TEST_F(FilePrintPageTest, ShareHandsOverTheSheetAsAPdf)
{
    apartment();
    open(u"p-1"_s);
    page->shareButton()->click();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].mimeType, u"application/pdf"_s);
    EXPECT_TRUE(shared[0].path.endsWith(u"file-1024.pdf"_s));
    QFile pdf(shared[0].path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(FilePrintPageTest, PrintOpensADialogThatDoesNotBlock)
{
    apartment();
    open(u"p-1"_s);
    page->printButton()->click();
    // Had the dialog run its own loop, the click would not have come back before it closed.
    auto *dialog = page->findChild<QPrintDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // No underlined letter splits a joined word of its Persian texts.
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        EXPECT_FALSE(button->text().remove(u"&&"_s).contains(u'&')) << button->text().toStdString();
    const QString path = folder.filePath(u"printed.pdf"_s);
    page->printer().setOutputFormat(QPrinter::PdfFormat);
    page->printer().setOutputFileName(path);
    Q_EMIT dialog->accepted(&page->printer());
    dialog->close();
    EXPECT_TRUE(QFile::exists(path));
    if (const auto info = poppler(u"pdfinfo"_s, {path})) {
        EXPECT_TRUE(info->contains(u"Pages:           1"_s)) << info->toStdString();
    }
}

TEST_F(FilePrintPageTest, PdfIsOneA5PageWithEmbeddedFontsAndTheSheetsTexts)
{
    apartment();
    open(u"p-1"_s);
    const QString path = writePdf(page->bloc().state(), u"sheet.pdf"_s);
    ASSERT_FALSE(path.isEmpty());
    const auto info = poppler(u"pdfinfo"_s, {path});
    if (!info)
        GTEST_SKIP() << "poppler-utils are missing (scripts/setup installs them)";
    EXPECT_TRUE(info->contains(u"Pages:           1"_s)) << info->toStdString();
    // The writer gives the page in whole points, which pdfinfo still names A5.
    EXPECT_TRUE(info->contains(u"pts (A5)"_s)) << info->toStdString();

    const auto fonts = poppler(u"pdffonts"_s, {path});
    ASSERT_TRUE(fonts);
    // Every font of the document is embedded, and it is the sheet's own.
    const QStringList rows = fonts->split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts->toStdString();
    for (const QString &row : rows) {
        EXPECT_TRUE(row.startsWith(u"Vazirmatn-FD"_s)) << row.toStdString();
        EXPECT_TRUE(row.contains(QRegularExpression(u"Identity-H\\s+yes"_s))) << row.toStdString();
    }

    // The extracted text holds the shaped letters; their compatibility forms are the words.
    const auto extracted = poppler(u"pdftotext"_s, {path, u"-"_s});
    ASSERT_TRUE(extracted);
    const QString words = extracted->normalized(QString::NormalizationForm_KC);
    for (const QString &expected : {u"1024"_s, u"A-7"_s, u"کد"_s, u"آپارتمان"_s, u"مریم"_s, u"1402/08/24"_s})
        EXPECT_TRUE(words.contains(expected)) << expected.toStdString() << "\n" << words.toStdString();

    // A picture to look at, next to the screens.
    const QString screens = qEnvironmentVariable("DRAVONEL_SCREENS");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        EXPECT_TRUE(poppler(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"150"_s, u"-singlefile"_s, path,
                                            QDir(screens).filePath(u"print_sheet_pdf"_s)}));
    }
}

TEST_F(FilePrintPageTest, ScreensOfThePageAndTheDialog)
{
    apartment();
    inBothAppearances([&] {
        open(u"p-1"_s);
        QCoreApplication::processEvents();
        save(&window, u"print_page"_s);
        // The sheet's small print, close up: the mixed Persian and digit texts read right.
        page->preview()->setZoomFactor(3.0);
        QCoreApplication::processEvents();
        // Its top right corner (the start of a right-to-left view): the code, the date and
        // the first rows.
        for (QScrollBar *bar : page->preview()->findChildren<QScrollBar *>())
            bar->setValue(bar->minimum());
        QCoreApplication::processEvents();
        save(page->preview(), u"print_preview_close_up"_s);
        page->preview()->fitToWidth();
        PrintSettingsDialog *dialog = openSettings();
        ASSERT_TRUE(dialog);
        save(&window, u"print_settings_dialog"_s);
        QPointer<ModalRoute> route(topRoute());
        route->close();
        ASSERT_TRUE(gone(route, clock));
    });
}
