#pragma once

#include "repositories/AccessRights.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class AccountRepository;
class AppButton;
class AppDialog;
class AppText;
class AppTextField;
class SessionManager;

// The body of the identity dialog: the national code that goes with the account's
// mobile number is asked for and checked by the server; on a match the account is
// marked verified and the success page slides in. The code itself is only sent.
class NationalCodeVerifyDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kBodyHeight = 380;
    static constexpr int kSlideDelayMs = 200;
    static constexpr int kSlideMs = 350;
    static constexpr QStringView kTitle = u"احراز هویت";
    static constexpr QStringView kCheckLabel = u"بررسی";
    static constexpr QStringView kDoneLabel = u"خُب!";
    static constexpr QStringView kWaitLabel = u"لطفا منتظر بمانید ...";
    static constexpr QStringView kMismatchText = u"کد ملی وارد شده با شماره همراه مطابقت ندارد.";
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    // Opens the dialog over the context's window for the account (its user's mobile
    // number is shown and sent); onVerified runs when the user closes the success page.
    static AppDialog *show(QWidget *context, std::optional<AccessRights> account, std::function<void()> onVerified);

    NationalCodeVerifyDialog(SessionManager &session, std::optional<AccessRights> account,
                             std::function<void()> onVerified, QWidget *parent = nullptr);
    ~NationalCodeVerifyDialog() override;

    using Toast = std::function<void(const QString &text, bool isError)>;
    void setToast(Toast toast) { m_toast = std::move(toast); }

    bool isLoading() const { return m_loading; }
    int page() const { return m_page; }
    AppTextField *codeField() const { return m_code; }
    AppButton *button() const { return m_button; }
    AppText *mobileHeading() const { return m_mobile; }
    // The horizontal offset of the pages: 0 on the form, −width on the success page.
    double slideOffset() const { return m_offset; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFormPage();
    QWidget *buildSuccessPage();
    void pressed();
    QCoro::Task<> check();
    void render();
    void placePages();

    std::optional<AccessRights> m_account;
    std::function<void()> m_onVerified;
    std::unique_ptr<AccountRepository> m_repository;
    Toast m_toast;
    bool m_loading = false;
    int m_page = 0;
    double m_offset = 0;
    QWidget *m_viewport = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_success = nullptr;
    AppText *m_mobile = nullptr;
    AppTextField *m_code = nullptr;
    AppButton *m_button = nullptr;
    QVariantAnimation m_slide;
};

// The channel's entry check: when the signed-in account (read from the store) has
// not proved its national code yet, the dialog opens and onVerified runs after its
// success page; otherwise onVerified runs at once.
void showNationalCodeVerify(QWidget *context, std::function<void()> onVerified);

} // namespace dv
