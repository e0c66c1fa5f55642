#pragma once

#include "common/dialogs/AppDialog.h"
#include "settings/sms/SmsRecords.h"

#include <QtCore/QPointer>

#include <array>

class QLineEdit;

namespace dv {

class AppButton;
class AppText;
class ChipWrap;
class LabeledTextField;
class SmsMessageField;
class SmsPanelScreen;

// A phone-book group of the bulk sending: its chip's label and the contact role it asks for.
struct SmsRecipientGroup {
    QStringView label;
    qint64 roleCode;
};
inline constexpr std::array<SmsRecipientGroup, 6> kSmsRecipientGroups{{
    {u"فروشندگان", 1},
    {u"موجران", 2},
    {u"خریداران", 5},
    {u"مستاجران", 6},
    {u"نگهبانان", 17},
    {u"متفرقه", 18},
}};

// The body of "ارسال پیامک انبوه": the group chips, the typed number, the count with the
// way to the number list, the message and "ارسال". The recipients and the message live in
// the screen, so the dialog works on them and shows them again when they change.
class BulkSmsDialog : public RefreshableBody {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"ارسال پیامک انبوه";
    static constexpr QStringView kCountPrefix = u"تعداد شمارههای وارد شده: ";
    static constexpr QStringView kShowNumbers = u"مشاهده شمارهها";

    // The message becomes the template's stored text and the recipients are emptied.
    static AppDialog *open(SmsPanelScreen *screen, const SmsTemplate &entry);

    BulkSmsDialog(SmsPanelScreen *screen, QWidget *parent = nullptr);

    void refresh() override;
    // A group chip's work: its contacts' mobiles after the listed ones, each once.
    void addGroup(qint64 roleCode);
    // Enter in the number field: a text goes first unless listed already.
    void submitNumber();
    void openNumberList();
    void send();

    ChipWrap *groups() const { return m_groups; }
    QLineEdit *numberField() const { return m_number; }
    AppText *countText() const { return m_count; }
    AppButton *showNumbersButton() const { return m_show; }
    SmsMessageField *messageField() const { return m_message; }
    AppButton *sendButton() const { return m_send; }

private:
    QPointer<SmsPanelScreen> m_screen;
    ChipWrap *m_groups = nullptr;
    LabeledTextField *m_numberField = nullptr;
    QLineEdit *m_number = nullptr;
    AppText *m_count = nullptr;
    AppButton *m_show = nullptr;
    SmsMessageField *m_message = nullptr;
    AppButton *m_send = nullptr;
};

} // namespace dv
