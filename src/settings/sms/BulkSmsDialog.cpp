/*
 * Builds the dialog body for sending one message to many numbers and keeps its widgets in step
 * with the screen that holds the data. Opening resets the screen's text and recipients, and the
 * body then reads them from there. Group chips, the number field and the number list all change
 * the screen's recipients and finish in a refresh of the count. Sending gathers provider, numbers
 * and message into one event for the screen's bloc. The screen is held through a guarded pointer,
 * so handlers return early once it is gone.
 */
#include "settings/sms/BulkSmsDialog.h"

#include "common/controls/Buttons.h"
#include "common/controls/CardBox.h"
#include "common/controls/TextFields.h"
#include "common/text/AppText.h"
#include "services/contacts/PhoneBookRepository.h"
#include "settings/sms/PhoneNumberListPage.h"
#include "settings/sms/SmsMessageField.h"
#include "settings/sms/SmsPanelScreen.h"
#include "settings/sms/SmsWidgets.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

AppDialog *BulkSmsDialog::open(SmsPanelScreen *screen, const SmsTemplate &entry)
{
    // Both resets must come before the dialog is presented, because the body's constructor reads
    // the screen's text for the message field and its recipients for the count. A template without
    // content gives an empty message.
    screen->text = entry.content.value_or(QString());
    screen->recipients.clear();
    QPointer<SmsPanelScreen> owner(screen);
    AppDialogOptions options;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{smsIcon(), 22, PaletteSlot::accent};
    // The builder holds a guarded pointer, so if it runs after the screen is destroyed it yields a
    // plain empty widget instead of touching the screen.
    options.body = BodyBuilder([owner](QWidget *parent, const Redraw &) -> QWidget * {
        if (!owner)
            return new QWidget(parent);
        return new BulkSmsDialog(owner, parent);
    });
    return AppDialog::present(options, screen);
}

BulkSmsDialog::BulkSmsDialog(SmsPanelScreen *screen, QWidget *parent) : RefreshableBody(parent), m_screen(screen)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 12);
    auto *card = new CardBox(this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    m_groups = new ChipWrap(card);
    m_groups->setObjectName(u"sms_groups"_s);
    for (const SmsRecipientGroup &group : kSmsRecipientGroups) {
        auto *chip = new SmsChip(group.label.toString(), m_groups);
        const qint64 code = group.roleCode;
        connect(chip, &TapArea::tapped, this, [this, code] { addGroup(code); });
        m_groups->add(chip);
    }
    column->addWidget(m_groups);

    m_numberField = new LabeledTextField(
        {.label = u"شماره همراه را وارد کرده و کلید Enter بزنید."_s}, card);
    m_numberField->setObjectName(u"sms_number"_s);
    // The cast gives null when the editor is not a QLineEdit; Enter is then left unconnected, and
    // submitNumber checks the same pointer.
    m_number = qobject_cast<QLineEdit *>(m_numberField->editor());
    if (m_number)
        connect(m_number, &QLineEdit::returnPressed, this, &BulkSmsDialog::submitNumber);
    column->addWidget(m_numberField);
    focusFirstField(m_numberField);

    auto *countRow = new QHBoxLayout;
    m_count = new AppText(QString(), {.size = 16}, card);
    m_count->setObjectName(u"sms_count"_s);
    countRow->addWidget(m_count, 1);
    m_show = new AppButton({.height = 36, .background = QColor(0, 0, 0, 0), .labelColor = PaletteSlot::accent,
                            .label = kShowNumbers.toString(), .labelSize = 15, .elevation = 0},
                           card);
    connect(m_show, &TapArea::tapped, this, &BulkSmsDialog::openNumberList);
    countRow->addWidget(m_show);
    column->addLayout(countRow);

    m_message = new SmsMessageField(u"متن پیامک"_s, screen->text.value_or(QString()), false, card);
    // Each edit is written back to the screen, so the text there follows the field while the
    // dialog is open.
    connect(m_message, &SmsMessageField::valueChanged, this, [this](const QString &value) {
        if (m_screen)
            m_screen->text = value;
    });
    column->addWidget(m_message);

    m_send = new AppButton({.height = 55, .label = u"ارسال"_s}, card);
    connect(m_send, &TapArea::tapped, this, &BulkSmsDialog::send);
    column->addWidget(m_send);
    // Comes last because refresh uses the count text and the show button, which must exist by
    // then.
    refresh();
}

void BulkSmsDialog::refresh()
{
    // A destroyed screen counts as zero recipients, which also hides the button to the number
    // list.
    const qsizetype count = m_screen ? m_screen->recipients.size() : 0;
    m_count->setText(kCountPrefix + QString::number(count));
    m_show->setVisible(count > 0);
}

void BulkSmsDialog::addGroup(qint64 roleCode)
{
    if (!m_screen)
        return;
    // One query for the whole group, then a set look-up per number.
    m_screen->recipients.addMobilesOf(m_screen->phoneBook().queryContacts(roleCode));
    refresh();
}

void BulkSmsDialog::submitNumber()
{
    if (!m_screen || !m_number)
        return;
    const QString typed = m_number->text();
    if (typed.isEmpty())
        return;
    m_screen->recipients.addFirst(typed);
    // The field is emptied even when the number was already listed, ready for the next one.
    m_number->clear();
    refresh();
}

void BulkSmsDialog::openNumberList()
{
    if (!m_screen)
        return;
    // The list page may call back after this dialog is gone, so the callback checks a guarded
    // pointer first.
    QPointer<BulkSmsDialog> self(this);
    PhoneNumberListPage::open(m_screen, [self] {
        if (self)
            self->refresh();
    });
}

void BulkSmsDialog::send()
{
    if (!m_screen)
        return;
    SmsPanelScreen &screen = *m_screen;
    // The event is filled before the route closes, since closing may destroy this dialog and its
    // message field. The local screen reference lets the last step run without reading a member.
    const SendBulkSms event{screen.state().activeProviderId, screen.recipients.numbers(), m_message->value()};
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    screen.bloc().add(event);
}

} // namespace dv
