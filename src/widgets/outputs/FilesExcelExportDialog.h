#pragma once

#include "repositories/AccessRights.h"

class QWidget;

namespace dv {

class AppDialog;
class ExportPanel;
class LocalStore;

// The dialog "خروجی اکسل فایلها" over a FilesExcelExporter: its start buttons (the phone
// book's only for who may open it), the progress, and the button that opens the workbook.
struct FilesExcelExportDialog {
    // Over the context's window, for the session the context belongs to.
    static AppDialog *open(QWidget *context);
    // The same over the hub with those rights; the dialog's body holds its exporter
    // (tests find it by the object name "excelExporter").
    static AppDialog *openFor(LocalStore &hub, AccessRights rights, QWidget *context);
    static ExportPanel *makePanel(LocalStore &hub, AccessRights rights, QWidget *parent);
};

} // namespace dv
