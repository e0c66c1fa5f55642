#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "settings/sms/SmsRepository.h"

#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace dv {

class SessionManager;

struct SmsPanelState {
    StateIdentity identity;
    SmsProviderStatus status = SmsProviderStatus::open;
    QString activePanelName;
    qint64 activeProviderId = -1; // the provider of every sending; -1 without an active configuration
    std::vector<SmsProvider> providers;
    std::vector<SmsProviderConfig> configs;
    std::vector<SmsTemplate> templates;

    // Every publication reaches the page, even when its fields repeat.
    bool operator==(const SmsPanelState &other) const { return identity == other.identity; }
};

struct LoadSmsPanel {};
struct SaveSmsTokenConfig { qint64 providerId = 0; QString token; QString sender; };
struct SaveSmsAccountConfig { qint64 providerId = 0; QString username; QString password; QString sender; };
struct AddSmsTemplate { QString subject; QString content; };
struct EditSmsTemplate { QString id; QString subject; QString content; qint64 type = 0; };
struct DeleteSmsTemplate { QString id; };
struct SendBulkSms { qint64 providerId = -1; QStringList numbers; QString message; };

// The SMS panel's state holder. Its handlers are not queued behind one another: each
// publishes from the state current at its end. A refused check is an error toast and
// sends nothing; a failed call publishes nothing (the client has shown why).
class SmsPanelBloc : public Bloc<SmsPanelState> {
    Q_OBJECT
public:
    static constexpr QStringView kTokenMissing = u"لطفا توکن را وارد کنید.";
    static constexpr QStringView kSenderMissing = u".لطفا شماره پیامکی را وارد کنید";
    static constexpr QStringView kUsernameMissing = u"لطفا نام کاربری را وارد کنید.";
    static constexpr QStringView kPasswordMissing = u"لطفا رمز عبور را وارد کنید.";
    static constexpr QStringView kSubjectMissing = u"لطفا عنوان قالب را وارد کنید.";
    static constexpr QStringView kContentMissing = u"لطفا متن پیامک را وارد کنید.";

    using ShowError = std::function<void(const QString &text)>;

    // showError defaults to the application's error toast.
    SmsPanelBloc(ApiSession &session, LocalStore &hub, ShowError showError = {}, QObject *parent = nullptr);
    SmsPanelBloc(SessionManager &session, QObject *parent = nullptr);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(LoadSmsPanel event);
    QCoro::Task<> onSaveToken(SaveSmsTokenConfig event);
    QCoro::Task<> onSaveAccount(SaveSmsAccountConfig event);
    QCoro::Task<> onAdd(AddSmsTemplate event);
    QCoro::Task<> onEdit(EditSmsTemplate event);
    QCoro::Task<> onDelete(DeleteSmsTemplate event);
    QCoro::Task<> onSend(SendBulkSms event);

    // After a saved configuration: the document's configurations and templates, the
    // active panel over a provider list fetched anew.
    QCoro::Task<> publishSaved(std::optional<boost::json::object> document);
    void publishTemplates(const std::optional<boost::json::object> &document);
    // False (after the toast) when the text is empty.
    bool require(const QString &text, QStringView refusal) const;

    SmsRepository m_repository;
    ShowError m_showError;
};

} // namespace dv
