/*
 * Shows one file's sheet in a print preview and lets the user zoom, print, share it as a PDF or
 * change its options. The page owns the bloc and the printer; each change of the bloc's state runs
 * draw(), which refreshes the preview, and the preview in turn asks PrintLayout to paint the state
 * of that moment. Zooming passes through applyZoom(), which limits the factor and trims the
 * scrollable area around the sheet. While m_fitted is set, resizes and redraws fit the sheet to
 * the column again; a zoom by the user clears it and the fit button sets it.
 */
#include "files/print/FilePrintPage.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/FileDialogs.h"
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
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Used for the preview and the shared PDF. Printing takes the size chosen in the print dialog
// instead.
const QPageSize kSheetSize(QPageSize::A5);

} // namespace

// Builds the page once, connects it, draws the initial state and only then asks for the file. The
// bloc is a child of the page, while the printer is held by a smart pointer because the preview
// needs it for its whole life.
FilePrintPage::FilePrintPage(FileDetailsServices services, const QString &fileId, QWidget *parent)
    : QWidget(parent)
    , m_bloc(new FilePrintBloc(std::move(services), this))
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    // The preview's first format: A5 with margins of 2 cm, which the sheet replaces by its own.
    m_printer->setPageLayout(QPageLayout(kSheetSize, QPageLayout::Portrait,
                                         QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point));

    // Two pages share the stack: an empty one until the bloc has loaded, then the bar with the
    // preview. draw() picks between them by status.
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
    m_zoomIn = action(u"magnifyPlusOutline"_s);
    m_zoomOut = action(u"magnifyMinusOutline"_s);
    m_fit = action(u"arrowExpandHorizontal"_s);
    m_settings = action(u"cog"_s);
    m_zoomIn->setToolTip(u"بزرگ نمایی"_s);
    m_zoomOut->setToolTip(u"کوچک نمایی"_s);
    m_fit->setToolTip(u"هم عرض ستون"_s);
    actions->addWidget(m_print);
    actions->addWidget(m_share);
    actions->addStretch();
    actions->addWidget(m_zoomIn);
    actions->addWidget(m_zoomOut);
    actions->addWidget(m_fit);
    actions->addSpacing(16);
    actions->addWidget(m_settings);
    sheetColumn->addWidget(bar);
    m_preview = new QPrintPreviewWidget(m_printer.get());
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    // The sheet takes the column's width (the page scrolls), so its text reads at a glance;
    // fitted into the height it came out too small to check. The preview's own fit keeps a
    // tenth of the width for its margins: the sheet is fitted here instead.
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // The graphics view is an inner child of the preview widget, so it is searched for and may be
    // null. The filter goes on its viewport, since that is where a scroll area receives wheel
    // events.
    if (auto *view = m_preview->findChild<QGraphicsView *>())
        view->viewport()->installEventFilter(this);
    sheetColumn->addWidget(m_preview, 1);
    m_stack->addWidget(m_sheet);

    // Reads the bloc's state when the preview asks, not when the connection is made, so a refresh
    // paints the current options.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        ++m_previewRequests;
        PrintLayout(m_bloc->state()).printAsPicture(*printer, kSheetSize);
    });
    connect(m_zoomIn, &TapArea::tapped, this, [this] { zoomBy(kZoomStep); });
    connect(m_zoomOut, &TapArea::tapped, this, [this] { zoomBy(1 / kZoomStep); });
    connect(m_fit, &TapArea::tapped, this, &FilePrintPage::fitSheet);
    // The keys follow the platform's standard zoom shortcuts and work while the focus is in the
    // page or one of its children. The factor is copied into the lambda because the loop variable
    // is gone when the shortcut fires.
    for (const auto &[keys, step] : {std::pair{QKeySequence::ZoomIn, kZoomStep}, std::pair{QKeySequence::ZoomOut, 1 / kZoomStep}}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, factor = step] { zoomBy(factor); });
    }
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

    // Connected before the load is requested, so its result cannot be missed. The direct draw
    // shows the empty view in the meantime.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(FilePrintLoadRequested{fileId});
}

// Child widgets are deleted by the QWidget base destructor, which runs after the members are
// destroyed. Without the explicit delete, m_printer would be gone while the preview still held it.
FilePrintPage::~FilePrintPage()
{
    // The preview paints on the printer: it goes first.
    delete m_preview;
}

void FilePrintPage::resizeEvent(QResizeEvent *event)
{
    // At a width of 1000 each side gets (1000 - 700) / 2 = 150; at 700 or less the margin is 0 and
    // the preview takes the full width.
    QWidget::resizeEvent(event);
    // A wide window keeps the preview in a column of 700 in the middle.
    const int side = std::max(0, (width() - kPreviewWidth) / 2);
    m_sheet->layout()->setContentsMargins(side, 0, side, 0);
    // Queued because the new margins reach the viewport only once the layout has run, and
    // fitZoom() measures that viewport. The flag is checked again inside, as the user may have
    // zoomed in between.
    if (m_fitted)
        QMetaObject::invokeMethod(this, [this] { if (m_fitted) applyZoom(fitZoom()); }, Qt::QueuedConnection);
}

bool FilePrintPage::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl and the wheel zoom, as in a document viewer; the wheel alone scrolls.
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() != 0)
                zoomBy(wheel->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep);
            // Swallowed even without vertical movement, so a wheel turned with Ctrl held does not
            // also scroll the view.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Divides the free width by the sheet's width at zoom 1. An A5 sheet is about 5.83 inches wide, so
// at 96 dpi it takes some 560 pixels; a viewport of 700 with its scroll bar showing leaves 700 -
// 12 = 688 and a zoom of about 1.23. Without a view or any room the answer is 1.
double FilePrintPage::fitZoom() const
{
    const auto *view = m_preview->findChild<QGraphicsView *>();
    if (!view)
        return 1;
    // The sheet as wide as the column, less the vertical scroll bar it then needs and a
    // narrow margin on each side.
    const int bar = view->verticalScrollBar()->isVisible() ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double room = view->viewport()->width() - bar - 2 * kSheetMargin;
    const double sheetInches = m_printer->pageLayout().fullRect(QPageLayout::Inch).width();
    const double atOne = sheetInches * m_preview->logicalDpiX();
    return atOne > 0 && room > 0 ? room / atOne : 1;
}

// The limits follow the fit, not a fixed scale: with a fit of 1.2 the factor stays between 0.6 and
// 6. The zoom is set first because the margin below is computed from the resulting transform.
void FilePrintPage::applyZoom(double factor)
{
    const double fit = fitZoom();
    m_preview->setZoomFactor(std::clamp(factor, fit * kMinZoom, fit * kMaxZoom));
    auto *view = m_preview->findChild<QGraphicsView *>();
    // Before the first preview there are no pages to frame, so setting the factor is enough.
    if (!view || !view->scene() || view->scene()->items().isEmpty())
        return;
    // The preview frames its sheet with a wide margin of its own, which would scroll
    // sideways once the sheet fills the column: the view shows the sheet and ours.
    const QRectF drawn = view->scene()->itemsBoundingRect();
    // The sheet's rectangle is rebuilt from the paper size in printer pixels around the centre of
    // what is drawn, which drops the surrounding frame.
    const QSizeF paper = m_printer->pageLayout().fullRectPixels(m_printer->resolution()).size();
    const QRectF sheet(drawn.center() - QPointF(paper.width() / 2, paper.height() / 2), paper);
    // Turns the margin from screen pixels into scene units: at a view scale of 2, 6 pixels are 3
    // units. The lower bound keeps the division defined.
    const double margin = kSheetMargin / std::max(1e-6, view->transform().m11());
    view->setSceneRect(sheet.adjusted(-margin, -margin, margin, margin));
}

// Steps from the current factor and stops following the column. A step in and a step out, 1.25 and
// 1 / 1.25, cancel out unless a limit cuts one of them.
void FilePrintPage::zoomBy(double step)
{
    m_fitted = false;
    applyZoom(m_preview->zoomFactor() * step);
}

void FilePrintPage::fitSheet()
{
    m_fitted = true;
    applyZoom(fitZoom());
}

bool FilePrintPage::showsPreview() const { return m_stack->currentWidget() == m_sheet; }

void FilePrintPage::draw(const FilePrintState &state)
{
    if (state.status == PrintStatus::open) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_sheet);
    // Read before the refresh, so a zoom chosen by the user survives a change of options.
    // applyZoom() has to run after updatePreview(), as the scene rectangle is computed from the
    // newly drawn pages.
    const double zoom = m_preview->zoomFactor();
    m_preview->updatePreview();
    applyZoom(m_fitted ? fitZoom() : zoom);
}

void FilePrintPage::openPrintDialog()
{
    if (m_bloc->state().status != PrintStatus::normal)
        return;
    // Non-modal for the event loop: the dialog reports its answer, nothing waits for it.
    auto *dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dropDialogMnemonics(dialog);
    // Runs after the dialog is accepted and prints the state of that moment, drawn directly on the
    // printer rather than through the preview's picture. The paper size comes from the dialog;
    // PrintLayout sets orientation and margins again.
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this, [this](QPrinter *printer) {
        PrintLayout(m_bloc->state()).print(*printer, printer->pageLayout().pageSize());
    });
    dialog->open();
}

QString FilePrintPage::writeSharedPdf() const
{
    // Nothing is written until a file is loaded. Any later failure also gives an empty path, and
    // share() tells the two cases apart by the status.
    const FilePrintState &state = m_bloc->state();
    if (state.status != PrintStatus::normal || !state.file)
        return QString();
    const QByteArray pdf = PrintLayout(state).pdf(kSheetSize);
    const QDir folder(QDir::temp().filePath(u"dravonel-print"_s));
    if (pdf.isEmpty() || !QDir().mkpath(folder.path()))
        return QString();
    // A file with code 120 becomes file-120.pdf, so sharing it again replaces the earlier copy.
    const QString path = folder.filePath(u"file-"_s + state.file->autoCode() + u".pdf"_s);
    // QSaveFile puts the content in place at commit(); a failed or short write leaves no partial
    // PDF under the final name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
        return QString();
    return path;
}

void FilePrintPage::share()
{
    const QString path = writeSharedPdf();
    // An empty path before loading is ignored silently; once the sheet is ready it means the PDF
    // could not be made, and the user is told.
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
    // The bloc dies with the page, so the callback holds a guarded pointer and drops values that
    // arrive after the page has closed.
    QPointer<FilePrintBloc> bloc(m_bloc);
    PrintSettingsDialog::show(this, m_bloc->state(), [bloc](const PrintSettingsChanged &values) {
        if (bloc)
            bloc->add(values);
    });
}

// Looks up the session through the parent, as the page's services come from it. Without a session
// the route still gets a widget, an empty one.
QWidget *buildFilePrintPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FilePrintPage(FileDetailsServices::of(*session), routeText(request.value), parent);
}

} // namespace dv
