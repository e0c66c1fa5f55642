/*
 * Opens a dialog whose body is an ExportPanel driven by a FilesExcelExporter. Control runs from
 * open, which finds the session above the context, to openFor, which describes the dialog, and on
 * to makePanel, called when the body is built. From there drawPanel links the two objects: it
 * turns the exporter's status into what the panel shows and passes itself on as the callback of a
 * started export.
 */
#include "widgets/outputs/FilesExcelExportDialog.h"

#include "common/controls/ExportPanel.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/DependencyScope.h"
#include "common/theme/AppPalette.h"
#include "services/files/FileViewModel.h"
#include "services/outputs/FilesExcelExporter.h"
#include "shell/SessionManager.h"

#include <QtCore/QFileInfo>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The dialog's body as the export stands: its start buttons, its progress, or the
// button that opens the workbook.
void drawPanel(ExportPanel *panel, FilesExcelExporter *exporter, bool phoneBook)
{
    // An export gets this callback when its button is pressed, and a call to it draws the panel
    // from the exporter's status at that moment. The argument is ignored because the exporter is
    // already captured.
    const auto redraw = [panel, exporter, phoneBook](const FilesExcelExporter &) { drawPanel(panel, exporter, phoneBook); };
    switch (exporter->status()) {
    case FilesExcelExporter::idle: {
        QList<ExportPanel::Action> actions{
            {.label = FilesExcelExporter::kFilesLabel.toString(), .run = [exporter, redraw] { exporter->exportFiles(redraw); }}};
        if (phoneBook)
            actions.append({.label = FilesExcelExporter::kPhoneBookLabel.toString(), .background = AppPalette::green(),
                            .run = [exporter, redraw] { exporter->exportPhoneBook(redraw); }});
        panel->showReady(actions);
        break;
    }
    case FilesExcelExporter::exporting: panel->showRunning(exporter->doneCount(), exporter->totalCount()); break;
    case FilesExcelExporter::finished:
        // The dialog stays open: the workbook may be opened again.
        panel->showDone({.label = FilesExcelExporter::kOpenLabel.toString(), .run = [exporter] { exporter->openWorkbook(); }},
                        exporter->savedPath() ? QFileInfo(*exporter->savedPath()).absolutePath() : QString());
        break;
    }
}

} // namespace

ExportPanel *FilesExcelExportDialog::makePanel(LocalStore &hub, AccessRights rights, QWidget *parent)
{
    auto *panel = new ExportPanel(AppGlobals::assetsDirectory() + u"/lottie/anim_excel.json"_s, &formatDecimal, parent);
    // Read before the rights are moved into the exporter below; afterwards this object no longer
    // holds them reliably.
    const bool phoneBook = rights.canOpenPhoneBook();
    // The panel owns the exporter: closing the dialog stops a running export.
    auto *exporter = new FilesExcelExporter(hub, std::move(rights), panel);
    exporter->setObjectName(u"excelExporter"_s);
    // The first drawing is made by hand, since no export has been given a callback yet.
    drawPanel(panel, exporter, phoneBook);
    return panel;
}

AppDialog *FilesExcelExportDialog::open(QWidget *context)
{
    // Without a session there is no store to export from, so no dialog opens and the caller gets
    // null.
    auto *session = DependencyScope::find<SessionManager>(context);
    if (!session)
        return nullptr;
    return openFor(session->store(), AccessRights::ofCurrentUser(session->store()), context);
}

AppDialog *FilesExcelExportDialog::openFor(LocalStore &hub, AccessRights rights, QWidget *context)
{
    AppDialogOptions dialog;
    dialog.width = 550;
    dialog.title = FilesExcelExporter::kDialogTitle.toString();
    dialog.icon = HeaderIcon{AppIcon::mdi(u"fileExcel"_s), 25, PaletteSlot::accent};
    dialog.showSearch = false;
    dialog.showClose = true;
    dialog.barrierDismissible = true;
    // The builder copies the rights out of this shared record when it runs, so building the body
    // again starts from the same rights. The hub is held by reference and has to outlive the
    // dialog.
    auto shared = std::make_shared<AccessRights>(std::move(rights));
    dialog.body = BodyBuilder([&hub, shared](QWidget *parent, const Redraw &) -> QWidget * {
        return makePanel(hub, *shared, parent);
    });
    return AppDialog::present(dialog, context);
}

} // namespace dv
