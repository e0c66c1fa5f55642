/*
 * Shows the time picker in a dialog and reports the time through a callback when the button is
 * tapped. The picker writes each change into a small shared record, and the button reads it from
 * there.
 */
#include "notes/NoteTimeDialog.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/pickers/PersianTimePicker.h"
#include "notes/NotesTexts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

struct Shown {
    TimeOfDay time;
    NoteTimeDialog::Chosen chosen;
};

} // namespace

AppDialog *NoteTimeDialog::show(QWidget *context, int hour, int minute, Chosen chosen)
{
    // Shared by the body builder and the handlers below, so it outlives this call and stays as
    // long as one of them does.
    auto shown = std::make_shared<Shown>(Shown{TimeOfDay{hour, minute}, std::move(chosen)});
    AppDialogOptions options;
    options.width = 550;
    options.title = notes_texts::kChooseTime.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"timerSand"_s)};
    options.body = BodyBuilder([shown](QWidget *parent, const Redraw &) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(15, 10, 15, 15);
        column->setSpacing(10);
        PersianTimePickerState::Options pickerOptions;
        // Starts from the shared record, not from the arguments, so a body built again would open
        // at the time last picked.
        pickerOptions.initialTime = shown->time;
        pickerOptions.entryMode = PTimePickerEntryMode::dial;
        auto *picker = new PersianTimePicker(pickerOptions, Qt::Vertical);
        picker->setObjectName(u"noteTimePicker"_s);
        QObject::connect(picker, &PersianTimePicker::changed, body,
                         [shown](const TimeOfDay &time) { shown->time = time; });
        column->addWidget(picker, 0, Qt::AlignHCenter);
        auto *choose = new AppButton({.height = 55, .label = notes_texts::kChooseTime.toString()});
        choose->setObjectName(u"noteTimeChoose"_s);
        QObject::connect(choose, &TapArea::tapped, body, [shown, body] {
            // Time and callback are copied out first, since closing may delete the body and with
            // it this handler and what it captured. The report comes after the close, so the
            // receiver runs with the dialog already dismissed.
            const TimeOfDay time = shown->time;
            Chosen report = shown->chosen;
            ModalRoute::popAbove(body);
            if (report)
                report(time.hour, time.minute);
        });
        column->addWidget(choose);
        return body;
    });
    return AppDialog::present(options, context);
}

PersianTimePicker *NoteTimeDialog::pickerOf(AppDialog *dialog)
{
    // Found by the object name given in show, so the two strings must stay equal. A null dialog
    // gives null.
    return dialog ? dialog->findChild<PersianTimePicker *>(u"noteTimePicker"_s) : nullptr;
}

} // namespace dv
