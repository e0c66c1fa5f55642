/*
 * Turns the SMS panel's events into repository calls and publishes a new state from each answer.
 * Loading and saving a configuration replace the configurations and the templates and work out the
 * active panel again; the template events and sending replace the templates alone. The handlers
 * are coroutines, so the bloc may be closed or destroyed while one waits. After a wait they test
 * for that first, and they copy state() only then, so that what another handler published
 * meanwhile is kept.
 */
#include "settings/sms/SmsPanelBloc.h"

#include "common/messages/AppToast.h"
#include "shell/SessionManager.h"

namespace json = boost::json;

namespace dv {

SmsPanelBloc::SmsPanelBloc(ApiSession &session, LocalStore &hub, ShowError showError, QObject *parent)
    : Bloc(SmsPanelState{}, QStringLiteral("sms_provider"), parent)
    , m_repository(session, hub)
    , m_showError(showError ? std::move(showError) : ShowError([](const QString &text) { showToast(text, true); }))
{
    on(&SmsPanelBloc::onLoad);
    on(&SmsPanelBloc::onSaveToken);
    on(&SmsPanelBloc::onSaveAccount);
    on(&SmsPanelBloc::onAdd);
    on(&SmsPanelBloc::onEdit);
    on(&SmsPanelBloc::onDelete);
    on(&SmsPanelBloc::onSend);
}

SmsPanelBloc::SmsPanelBloc(SessionManager &session, QObject *parent)
    : SmsPanelBloc(session.apiSession(), session.store(), {}, parent)
{
}

void SmsPanelBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    m_showError(QStringLiteral("خطایی رخ داده است (کد 102)"));
}

// Callers join these checks with ||, so the first empty text ends the chain: with token and sender
// both empty, only the token's message appears. Only emptiness counts; a text of blanks passes.
bool SmsPanelBloc::require(const QString &text, QStringView refusal) const
{
    if (!text.isEmpty())
        return true;
    m_showError(refusal.toString());
    return false;
}

QCoro::Task<> SmsPanelBloc::onLoad(LoadSmsPanel)
{
    // The coroutine's frame outlives a destroyed bloc, but its members do not. This guard lives in
    // the frame and turns null, so it must be tested after a wait before any member is touched.
    QPointer self(this);
    const std::optional<json::object> document = co_await m_repository.getConfig();
    if (!self || isClosed())
        co_return;
    std::vector<SmsProvider> providers = co_await m_repository.getProviders();
    if (!self || isClosed())
        co_return;
    SmsPanelState next = state();
    next.status = SmsProviderStatus::normal;
    // Configurations, templates and activeProviderId stay as the state had them, which on a first
    // load means empty lists and -1.
    if (!document) {
        // The providers still come, so that the settings can be made anew.
        next.activePanelName = ActivePanel::kNoPanelText.toString();
        next.providers = std::move(providers);
        publish(std::move(next));
        co_return;
    }
    const SmsPanelConfig panel = SmsPanelConfig::fromJson(*document);
    next.configs = panel.configs.value_or(std::vector<SmsProviderConfig>());
    next.templates = panel.templates.value_or(std::vector<SmsTemplate>());
    // This has to read the providers before they are moved into the state below.
    const ActivePanel active = activePanelOf(next.configs, providers);
    next.activePanelName = active.name;
    next.activeProviderId = active.providerId;
    next.providers = std::move(providers);
    publish(std::move(next));
}

QCoro::Task<> SmsPanelBloc::onSaveToken(SaveSmsTokenConfig event)
{
    if (!require(event.token, kTokenMissing) || !require(event.sender, kSenderMissing))
        co_return;
    QPointer self(this);
    std::optional<json::object> document =
        co_await m_repository.saveTokenConfig(event.providerId, event.token, event.sender);
    if (!self || isClosed())
        co_return;
    co_await publishSaved(std::move(document));
}

QCoro::Task<> SmsPanelBloc::onSaveAccount(SaveSmsAccountConfig event)
{
    if (!require(event.username, kUsernameMissing) || !require(event.password, kPasswordMissing)
        || !require(event.sender, kSenderMissing))
        co_return;
    QPointer self(this);
    std::optional<json::object> document =
        co_await m_repository.saveAccountConfig(event.providerId, event.username, event.password, event.sender);
    if (!self || isClosed())
        co_return;
    co_await publishSaved(std::move(document));
}

// The document is taken by value so that it stays in this coroutine's frame during the wait. An
// empty one means that the save failed, and the handler then ends without asking for the
// providers.
QCoro::Task<> SmsPanelBloc::publishSaved(std::optional<json::object> document)
{
    if (!document)
        co_return;
    QPointer self(this);
    // The name follows the newest configuration over the list as the server has it now;
    // the dialog's list keeps what the load fetched.
    const std::vector<SmsProvider> providers = co_await m_repository.getProviders();
    if (!self || isClosed())
        co_return;
    const SmsPanelConfig panel = SmsPanelConfig::fromJson(*document);
    SmsPanelState next = state();
    next.status = SmsProviderStatus::normal;
    next.configs = panel.configs.value_or(std::vector<SmsProviderConfig>());
    next.templates = panel.templates.value_or(std::vector<SmsTemplate>());
    const ActivePanel active = activePanelOf(next.configs, providers);
    next.activePanelName = active.name;
    next.activeProviderId = active.providerId;
    publish(std::move(next));
}

// Configurations and the active panel are carried over from the current state; an answer without a
// template list empties the templates. There is no wait in here, so the callers' test of the bloc
// still holds.
void SmsPanelBloc::publishTemplates(const std::optional<json::object> &document)
{
    if (!document)
        return;
    SmsPanelState next = state();
    next.status = SmsProviderStatus::normal;
    next.templates = SmsPanelConfig::fromJson(*document).templates.value_or(std::vector<SmsTemplate>());
    publish(std::move(next));
}

QCoro::Task<> SmsPanelBloc::onAdd(AddSmsTemplate event)
{
    if (!require(event.subject, kSubjectMissing) || !require(event.content, kContentMissing))
        co_return;
    QPointer self(this);
    const std::optional<json::object> document = co_await m_repository.addTemplate(event.subject, event.content);
    if (self && !isClosed())
        publishTemplates(document);
}

QCoro::Task<> SmsPanelBloc::onEdit(EditSmsTemplate event)
{
    if (!require(event.subject, kSubjectMissing) || !require(event.content, kContentMissing))
        co_return;
    QPointer self(this);
    const std::optional<json::object> document =
        co_await m_repository.editTemplate(event.id, event.subject, event.content, event.type);
    if (self && !isClosed())
        publishTemplates(document);
}

QCoro::Task<> SmsPanelBloc::onDelete(DeleteSmsTemplate event)
{
    QPointer self(this);
    // The entry is not taken out of the list here: the new list comes from the document the call
    // returns.
    const std::optional<json::object> document = co_await m_repository.deleteTemplate(event.id);
    if (self && !isClosed())
        publishTemplates(document);
}

QCoro::Task<> SmsPanelBloc::onSend(SendBulkSms event)
{
    // Nothing is checked here: an empty list, an empty text or provider -1 go as they
    // are, and the server's refusal reaches the user through the client's message.
    QPointer self(this);
    const std::optional<json::object> document =
        co_await m_repository.send(event.providerId, event.numbers, event.message);
    if (self && !isClosed())
        publishTemplates(document);
}

} // namespace dv
