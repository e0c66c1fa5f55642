#pragma once

class QWidget;

namespace dv {

class AppDialog;
class ExportPanel;
class LocalStore;

// The dialog over a VcfExporter: its start button, the progress, and "خُب!" that shows
// the folder written to.
struct VcfExportDialog {
    // Over the context's window, for the session the context belongs to.
    static AppDialog *open(QWidget *context);
    // The same over the hub; the dialog's body holds its exporter (tests find it by the
    // object name "vcfExporter").
    static AppDialog *openFor(LocalStore &hub, QWidget *context);
    static ExportPanel *makePanel(LocalStore &hub, QWidget *parent);
};

} // namespace dv
