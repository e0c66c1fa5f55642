#pragma once

#include "services/contacts/ContactApi.h"
#include "store/entities/Contact.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace dv {

class AppButton;
class AppDialog;
class AppTextField;

// What is kept of a mobile number as it is typed: the runs of "[+-]?((\d+(\.\d*)?)|(\.\d+))"
// in order; letters, spaces and Persian digits go.
QString filterMobileInput(const QString &text);

// The form of one contact, in its dialog: a new contact of the role "other", or an edit
// of one. It saves through the phone book and hands the stored contact to onSaved.
class ContactForm : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kNewTitle = u"افزودن مخاطب جدید";
    static constexpr QStringView kEditTitle = u"ویرایش مخاطب";
    static constexpr QStringView kSaveLabel = u"ثبت";
    static constexpr QStringView kSavingLabel = u"لطفا منتظر بمانید ...";
    static constexpr QStringView kMobileRequiredText = u"وارد کردن تلفن همراه 1 ضروری است!";

    using Saver = std::function<QCoro::Task<std::optional<Contact>>(ContactFields fields, std::optional<QString> serverId)>;

    struct Options {
        std::optional<Contact> contact;
        bool showJob = true;
        std::function<void(const Contact &saved)> onSaved;
        // Saves the contact: the phone book's saveContact.
        Saver save;
        // The message toast; by default showToast.
        std::function<void(const QString &)> showMessage;
    };

    // Opens the form in a 550-wide dialog over the context's window.
    static AppDialog *open(QWidget *context, Options options);

    explicit ContactForm(Options options, QWidget *parent = nullptr);

    AppTextField *nameField() const { return m_name; }
    AppTextField *jobField() const { return m_job; }
    AppTextField *mobileField() const { return m_mobile; }
    AppTextField *mobile2Field() const { return m_mobile2; }
    AppTextField *addressField() const { return m_address; }
    AppButton *saveButton() const { return m_button; }
    bool isSaving() const { return m_saving; }

    // The button.
    void submit();

private:
    QCoro::Task<> save();
    void setSaving(bool saving);

    Options m_options;
    bool m_saving = false;
    AppTextField *m_name = nullptr;
    AppTextField *m_job = nullptr;
    AppTextField *m_mobile = nullptr;
    AppTextField *m_mobile2 = nullptr;
    AppTextField *m_address = nullptr;
    AppButton *m_button = nullptr;
};

} // namespace dv
