#include "files/print/FilePrintPage.h"

#include "common/controls/Buttons.h"
#include "common/frames/PageFrame.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/theme/ThemeChange.h"
#include "files/print/PrintLayout.h"
#include "files/print/PrintSettingsDialog.h"
#include "platform/Share.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

const QPageSize kSheetSize(QPageSize::A5);

} // namespace

FilePrintPage::FilePrintPage(FileDetailsServices services, const QString &fileId, QWidget *parent)
    : QWidget(parent)
    , m_bloc(new FilePrintBloc(std::move(services), this))
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    // The preview's first format: A5 with margins of 2 cm, which the sheet replaces by its own.
    m_printer->setPageLayout(QPageLayout(kSheetSize, QPageLayout::Portrait,
                                         QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point));

    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);
    m_empty = new QWidget;
    m_stack->addWidget(m_empty);

    m_sheet = new QWidget;
    auto *sheetColumn = new QVBoxLayout(m_sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->setSpacing(0);
    auto *bar = new QWidget;
    fillBackground(bar, PaletteSlot::header);
    auto *actions = new QHBoxLayout(bar);
    actions->setContentsMargins(10, 6, 10, 6);
    actions->setSpacing(8);
    const auto action = [bar](const QString &icon) {
        return new AppIconButton({.radius = 22, .background = Qt::transparent, .icon = AppIcon::mdi(icon),
                                  .iconSize = 28, .iconColor = QColor(0xFF, 0xFF, 0xFF)},
                                 bar);
    };
    m_print = action(u"printer"_s);
    m_share = action(u"shareVariant"_s);
    m_settings = action(u"cog"_s);
    actions->addWidget(m_print);
    actions->addWidget(m_share);
    actions->addStretch();
    actions->addWidget(m_settings);
    sheetColumn->addWidget(bar);
    m_preview = new QPrintPreviewWidget(m_printer.get());
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    // The sheet takes the column's width (the page scrolls), so its text reads at a glance;
    // fitted into the height it came out too small to check.
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    sheetColumn->addWidget(m_preview, 1);
    m_stack->addWidget(m_sheet);

    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        ++m_previewRequests;
        PrintLayout(m_bloc->state()).printAsPicture(*printer, kSheetSize);
    });
    connect(m_print, &TapArea::tapped, this, &FilePrintPage::openPrintDialog);
    connect(m_share, &TapArea::tapped, this, &FilePrintPage::share);
    connect(m_settings, &TapArea::tapped, this, &FilePrintPage::openSettings);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.body = content;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(FilePrintLoadRequested{fileId});
}

FilePrintPage::~FilePrintPage()
{
    // The preview paints on the printer: it goes first.
    delete m_preview;
}

void FilePrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wide window keeps the preview in a column of 700 in the middle.
    const int side = std::max(0, (width() - kPreviewWidth) / 2);
    m_sheet->layout()->setContentsMargins(side, 0, side, 0);
}

bool FilePrintPage::showsPreview() const { return m_stack->currentWidget() == m_sheet; }

void FilePrintPage::draw(const FilePrintState &state)
{
    if (state.status == PrintStatus::open) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_sheet);
    m_preview->updatePreview();
}

void FilePrintPage::openPrintDialog()
{
    if (m_bloc->state().status != PrintStatus::normal)
        return;
    // Non-modal for the event loop: the dialog reports its answer, nothing waits for it.
    auto *dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this, [this](QPrinter *printer) {
        PrintLayout(m_bloc->state()).print(*printer, printer->pageLayout().pageSize());
    });
    dialog->open();
}

QString FilePrintPage::writeSharedPdf() const
{
    const FilePrintState &state = m_bloc->state();
    if (state.status != PrintStatus::normal || !state.file)
        return QString();
    const QByteArray pdf = PrintLayout(state).pdf(kSheetSize);
    const QDir folder(QDir::temp().filePath(u"dravonel-print"_s));
    if (pdf.isEmpty() || !QDir().mkpath(folder.path()))
        return QString();
    const QString path = folder.filePath(u"file-"_s + state.file->autoCode() + u".pdf"_s);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
        return QString();
    return path;
}

void FilePrintPage::share()
{
    const QString path = writeSharedPdf();
    if (path.isEmpty()) {
        if (m_bloc->state().status == PrintStatus::normal)
            showToast(u"خطایی رخ داده است"_s);
        return;
    }
    Share::share({SharedFile{path, u"application/pdf"_s}});
}

void FilePrintPage::openSettings()
{
    if (m_bloc->state().status != PrintStatus::normal)
        return;
    QPointer<FilePrintBloc> bloc(m_bloc);
    PrintSettingsDialog::show(this, m_bloc->state(), [bloc](const PrintSettingsChanged &values) {
        if (bloc)
            bloc->add(values);
    });
}

QWidget *buildFilePrintPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FilePrintPage(FileDetailsServices::of(*session), routeText(request.value), parent);
}

} // namespace dv
