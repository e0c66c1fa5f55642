#pragma once

#include <functional>

class QWidget;

namespace dv {

class AppDialog;
class PersianTimePicker;

// The note form's time dialog: the dialog shell 550 wide, titled "انتخاب زمان", with the
// time picker on its dial at the given time and the button "انتخاب زمان", which closes the
// dialog and hands over the hour and minute last shown. Closing it otherwise hands nothing.
class NoteTimeDialog {
public:
    using Chosen = std::function<void(int hour, int minute)>;
    static AppDialog *show(QWidget *context, int hour, int minute, Chosen chosen);
    // The picker of the dialog shown, or none.
    static PersianTimePicker *pickerOf(AppDialog *dialog);
};

} // namespace dv
