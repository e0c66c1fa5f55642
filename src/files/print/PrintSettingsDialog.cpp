/*
 * Builds the body of the print options dialog and opens it. show() copies five flags out of the
 * print state, and the body builder passes that copy to the widget, which makes one row for each
 * table entry. A switched row writes to m_values alone. The save button closes the route and then
 * gives the values to the callback, so leaving the dialog without saving reports nothing.
 */
#include "files/print/PrintSettingsDialog.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Pairs a title with a pointer to the flag it switches, so that one loop can build and connect the
// rows.
struct OptionRow {
    QStringView title;
    bool PrintSettingsChanged::*value;
};

constexpr OptionRow kOptionRows[] = {
    {u"نمایش توضیحات", &PrintSettingsChanged::showDescription},
    {u"نمایش اطلاعات مالک", &PrintSettingsChanged::showOwnerInfo},
    {u"نمایش مبالغ", &PrintSettingsChanged::showPrices},
    {u"نمایش آدرس", &PrintSettingsChanged::showAddress},
    {u"نمایش اطلاعات تماس", &PrintSettingsChanged::showContactInfo},
};

} // namespace

AppDialog *PrintSettingsDialog::show(QWidget *context, const FilePrintState &state, SaveAction onSave)
{
    // The values go in by position, so their order must match the fields of PrintSettingsChanged;
    // the targets are all bool, and a swap would still compile.
    const PrintSettingsChanged values{state.showDescription, state.showOwnerInfo, state.showPrices,
                                      state.showAddress, state.showContactInfo};
    AppDialogOptions options;
    options.width = kWidth;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"printer"_s), 22};
    options.showSearch = false;
    options.body = BodyBuilder([values, onSave](QWidget *parent, const Redraw &) -> QWidget * {
        return new PrintSettingsDialog(values, onSave, parent);
    });
    return AppDialog::present(options, context);
}

PrintSettingsDialog::PrintSettingsDialog(PrintSettingsChanged values, SaveAction onSave, QWidget *parent)
    : QWidget(parent), m_values(values), m_onSave(std::move(onSave))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const OptionRow &option : kOptionRows) {
        auto *row = new RadioOptionRow({.title = option.title.toString(), .value = m_values.*option.value});
        connect(row, &RadioOptionRow::changed, this, [this, row, option](bool on) {
            m_values.*option.value = on;
            // The row shows what its configuration says, so it is set again to match m_values.
            row->setConfiguration({.title = option.title.toString(), .value = on});
        });
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addSpacing(10);
    m_save = new AppButton({.height = 55, .label = kSaveLabel.toString()});
    column->addWidget(m_save);
    connect(m_save, &TapArea::tapped, this, [this] {
        // The dialog goes first; the holder then hears the values, as the page redraws.
        const PrintSettingsChanged chosen = m_values;
        // Local copies, because closing the route can destroy this widget and its members before
        // the callback runs.
        const SaveAction save = m_onSave;
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
        if (save)
            save(chosen);
    });
}

} // namespace dv
