/*
 * Shows the fields of one contact and saves them through a function the caller supplies. open()
 * wraps the form in a dialog; the constructor fills the fields from the given contact, or leaves
 * them blank for a new one. A tap on the button goes to submit(), which checks the mobile number
 * and starts the coroutine save(). While that waits, m_saving and the disabled button hold back a
 * second save. The dialog may be dismissed during the wait, so save() works on local copies
 * afterwards and touches the form only if it still exists.
 */
#include "contacts/ContactForm.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"
#include "server/JsonFields.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// Joins the matches and drops what lies between them: "+98 912a" matches as "+98" and "912" and
// gives "+98912".
QString filterMobileInput(const QString &text)
{
    QString kept;
    auto matches = numberInputPattern().globalMatch(text);
    while (matches.hasNext())
        kept += matches.next().captured(0);
    return kept;
}

namespace {

EditValue filterMobileEdit(const EditValue &, const EditValue &edited)
{
    // Starts from the edited value, so the caret stays where it is when nothing is dropped.
    EditValue value = edited;
    value.text = filterMobileInput(edited.text);
    if (value.text != edited.text) {
        // What was dropped moved the caret: it goes to the end of what is left.
        value.selectionBase = value.selectionExtent = int(value.text.size());
        // The composing range was counted in the unfiltered text and may lie past the end of the
        // shorter one.
        value.composingStart = value.composingEnd = -1;
    }
    return value;
}

} // namespace

AppDialog *ContactForm::open(QWidget *context, Options options)
{
    // Read before `options` is moved from below.
    const bool editing = options.contact.has_value();
    AppDialogOptions dialog;
    dialog.width = 550;
    dialog.title = (editing ? kEditTitle : kNewTitle).toString();
    dialog.icon = HeaderIcon{AppIcon::mdi(editing ? u"accountEdit"_s : u"accountPlus"_s), 25, PaletteSlot::accent};
    dialog.showSearch = false;
    dialog.showClose = true;
    dialog.barrierDismissible = true;
    // The builder copies the options into the form, so the shared ones remain whole if it is
    // called again.
    auto shared = std::make_shared<Options>(std::move(options));
    dialog.body = BodyBuilder([shared](QWidget *parent, const Redraw &) -> QWidget * {
        return new ContactForm(*shared, parent);
    });
    return AppDialog::present(dialog, context);
}

ContactForm::ContactForm(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    if (!m_options.showMessage)
        m_options.showMessage = [](const QString &text) { showToast(text); };
    // Without a saver each save counts as failed: the form stays open and the button becomes
    // usable again.
    if (!m_options.save)
        m_options.save = [](ContactFields, std::optional<QString>) -> QCoro::Task<std::optional<Contact>> {
            co_return std::nullopt;
        };
    const Contact shown = m_options.contact.value_or(Contact{});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 15, 15);
    column->setSpacing(4);
    // Adds a label and its edit to the column; only the mobile fields get the phone keyboard and
    // the number filter.
    const auto field = [&](QStringView label, const std::optional<QString> &text, bool mobile) {
        column->addWidget(new AppText(label.toString(), {.size = 15}, this));
        AppTextField::Options fieldOptions;
        fieldOptions.text = text.value_or(QString());
        fieldOptions.textAlign = Qt::AlignLeading | Qt::AlignVCenter;
        if (mobile) {
            fieldOptions.keyboard = KeyboardType::phone;
            fieldOptions.formatters = {&filterMobileEdit};
        }
        auto *edit = new AppTextField(fieldOptions, this);
        edit->setFixedHeight(48);
        column->addWidget(edit);
        column->addSpacing(6);
        return edit;
    };
    m_name = field(u"نام و نام خانوادگی", shown.fullName, false);
    // m_job stays null when the field is hidden, so code that uses it or jobField() has to check.
    if (m_options.showJob)
        m_job = field(u"شغل", shown.job, false);
    m_mobile = field(u"شماره همراه 1", shown.mobile, true);
    m_mobile2 = field(u"شماره همراه 2", shown.mobile2, true);
    m_address = field(u"آدرس", shown.address, false);
    column->addSpacing(6);
    m_button = new AppButton({.label = kSaveLabel.toString()}, this);
    column->addWidget(m_button);
    connect(m_button, &TapArea::tapped, this, &ContactForm::submit);
}

void ContactForm::setSaving(bool saving)
{
    m_saving = saving;
    m_button->setLabel((saving ? kSavingLabel : kSaveLabel).toString());
    m_button->setButtonEnabled(!saving);
}

void ContactForm::submit()
{
    // submit() is public and can be called while the button is disabled, so the flag is checked
    // here as well.
    if (m_saving)
        return;
    if (m_mobile->text().isEmpty()) {
        m_options.showMessage(kMobileRequiredText.toString());
        return;
    }
    // The task is not awaited. A QCoro task starts at once, so m_saving is already set when
    // submit() returns.
    save();
}

QCoro::Task<> ContactForm::save()
{
    setSaving(true);
    // A reference into the form's own options: use it only before the co_await, after which the
    // form may be gone.
    const std::optional<Contact> &edited = m_options.contact;
    ContactFields fields;
    fields.address = m_address->text();
    fields.fullName = m_name->text();
    // A hidden job field sends the stored job unchanged.
    fields.job = m_job ? std::optional(m_job->text()) : (edited ? edited->job : std::nullopt);
    fields.mobile = m_mobile->text();
    fields.mobile2 = m_mobile2->text();
    // The form has no fields for these two numbers, so an edit passes the stored ones along.
    fields.phone = edited ? edited->phone : std::nullopt;
    fields.phone2 = edited ? edited->phone2 : std::nullopt;
    // An edited contact is never created anew: without its id nothing is sent.
    std::optional<QString> serverId = edited ? std::optional(edited->serverId.value_or(QString())) : std::nullopt;
    // Copied into the coroutine, because m_options goes with the form. The saver must also outlive
    // the wait: a lambda coroutine reads its captures from the function object.
    const Saver saver = m_options.save;
    const auto onSaved = m_options.onSaved;
    QPointer self(this);
    const std::optional<Contact> saved = co_await saver(std::move(fields), std::move(serverId));
    // On failure the typed text stays in the fields and the button is enabled again for another
    // try.
    if (!saved) {
        if (self)
            self->setSaving(false);
        co_return;
    }
    if (self) {
        if (ModalRoute *dialog = ModalRoute::of(self))
            dialog->close();
    }
    // Runs even when the form was closed during the wait, since the contact has been saved by
    // then.
    if (onSaved)
        onSaved(*saved);
}

} // namespace dv
