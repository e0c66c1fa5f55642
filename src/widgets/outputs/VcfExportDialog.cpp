/*
 * Opens a dialog whose body is an ExportPanel driven by a VcfExporter. The store comes from the
 * session above the context in open, or straight from the caller in openFor; makePanel then
 * creates the panel with its exporter when the body is built. The exporter holds the state, and
 * drawPanel shows it again at the callbacks of a running export.
 */
#include "widgets/outputs/VcfExportDialog.h"

#include "common/controls/ExportPanel.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/DependencyScope.h"
#include "services/files/FileViewModel.h"
#include "services/outputs/VcfExporter.h"
#include "shell/SessionManager.h"

#include <QtCore/QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The dialog's body as the export stands: its start button, its progress, or "خُب!".
void drawPanel(ExportPanel *panel, VcfExporter *exporter)
{
    switch (exporter->status()) {
    case VcfExporter::ready:
        panel->showReady({{.label = VcfExporter::kStartLabel.toString(), .run = [panel, exporter] {
                               // The callback draws the same panel again, which takes it from the
                               // start button through the progress to the closing button.
                               exporter->exportContacts([panel, exporter](const VcfExporter &) { drawPanel(panel, exporter); });
                           }}});
        break;
    case VcfExporter::running: panel->showRunning(exporter->processed(), exporter->total()); break;
    case VcfExporter::done:
        // The dialog stays open: the folder may be shown again.
        panel->showDone({.label = VcfExporter::kDoneLabel.toString(), .run = [exporter] { exporter->openFolder(); }},
                        exporter->savedPath().isEmpty() ? QString() : QFileInfo(exporter->savedPath()).absolutePath());
        break;
    }
}

} // namespace

ExportPanel *VcfExportDialog::makePanel(LocalStore &hub, QWidget *parent)
{
    auto *panel = new ExportPanel(AppGlobals::assetsDirectory() + u"/lottie/anim_excel.json"_s, &formatDecimal, parent);
    // The panel owns the exporter: closing the dialog stops a running export.
    auto *exporter = new VcfExporter(hub, panel);
    exporter->setObjectName(u"vcfExporter"_s);
    // Drawn once by hand, because the exporter reports changes through the callback it gets when
    // the start button is pressed.
    drawPanel(panel, exporter);
    return panel;
}

AppDialog *VcfExportDialog::open(QWidget *context)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    // No session means no store to read contacts from; the caller gets null and no dialog opens.
    if (!session)
        return nullptr;
    return openFor(session->store(), context);
}

AppDialog *VcfExportDialog::openFor(LocalStore &hub, QWidget *context)
{
    AppDialogOptions dialog;
    dialog.width = 550;
    dialog.title = VcfExporter::kTitle.toString();
    dialog.icon = HeaderIcon{AppIcon::mdi(u"accountArrowRight"_s), 25, PaletteSlot::accent};
    dialog.showSearch = false;
    dialog.showClose = true;
    dialog.barrierDismissible = true;
    // The hub is captured by reference and used when the body is built, so the store has to
    // outlive the dialog.
    dialog.body = BodyBuilder([&hub](QWidget *parent, const Redraw &) -> QWidget * { return makePanel(hub, parent); });
    return AppDialog::present(dialog, context);
}

} // namespace dv
