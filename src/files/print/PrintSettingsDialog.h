#pragma once

#include "files/print/FilePrintState.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

class AppButton;
class AppDialog;
class RadioOptionRow;

// The five print options in a dialog. The switches change the dialog's own copy; only
// the save button hands the copy on, after the dialog has closed.
class PrintSettingsDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr QStringView kTitle = u"تنظیمات پرینت";
    static constexpr QStringView kSaveLabel = u"ذخیره تغییرات";

    using SaveAction = std::function<void(const PrintSettingsChanged &values)>;

    // Opens the dialog over the context's window with the state's options.
    static AppDialog *show(QWidget *context, const FilePrintState &state, SaveAction onSave);

    PrintSettingsDialog(PrintSettingsChanged values, SaveAction onSave, QWidget *parent = nullptr);

    const PrintSettingsChanged &values() const { return m_values; }
    QList<RadioOptionRow *> rows() const { return m_rows; }
    AppButton *saveButton() const { return m_save; }

private:
    PrintSettingsChanged m_values;
    SaveAction m_onSave;
    QList<RadioOptionRow *> m_rows;
    AppButton *m_save = nullptr;
};

} // namespace dv
