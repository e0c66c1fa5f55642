/*
 * Each call builds an API object over the session's client, adds the tokens of the current user,
 * awaits the answer and cuts it down to its "data" part. Seven of the eight calls expect an object
 * there and share dataObject; the provider list expects an array and unpacks it itself. Failures
 * come back as none or an empty list, so a caller can't tell a failed call from an answer of the
 * wrong shape.
 */
#include "settings/sms/SmsRepository.h"

#include "server/ApiSession.h"
#include "store/LocalStore.h"

#include <boost/json/array.hpp>

namespace json = boost::json;

namespace dv {

namespace {

std::optional<json::object> dataObject(const std::optional<Envelope> &answer)
{
    if (!answer)
        return std::nullopt;
    const json::value *data = answer->if_contains("data");
    if (!data || !data->is_object())
        return std::nullopt;
    // Copied out, because the envelope is a temporary that ends with the caller's co_return
    // statement.
    return data->get_object();
}

} // namespace

SmsApi SmsRepository::api() const
{
    return SmsApi(m_session.client());
}

TokenPair SmsRepository::tokens() const
{
    // The user is reloaded only when the hub holds none. If there is still none, the pair is a
    // default one; a user lacking one token gives an empty text in its place.
    if (!m_hub.currentUser())
        m_hub.reloadCurrentUser();
    const auto &user = m_hub.currentUser();
    if (!user)
        return {};
    return TokenPair(user->accessToken.value_or(QString()), user->refreshToken.value_or(QString()));
}

QCoro::Task<std::vector<SmsProvider>> SmsRepository::getProviders()
{
    // The API object is a temporary, but it lives until the whole co_await expression ends, so it
    // outlasts the suspension.
    const std::optional<Envelope> answer = co_await api().getProviders(tokens());
    std::vector<SmsProvider> providers;
    const json::value *data = answer ? answer->if_contains("data") : nullptr;
    if (!data || !data->is_array())
        co_return providers;
    for (const json::value &entry : data->get_array()) {
        if (entry.is_object())
            providers.push_back(SmsProvider::fromJson(entry.get_object()));
    }
    co_return providers;
}

QCoro::Task<std::optional<json::object>> SmsRepository::getConfig()
{
    co_return dataObject(co_await api().getConfig(tokens()));
}

// The texts are taken by value so that the coroutine owns them: a reference to a caller's local
// could dangle once the call is suspended. The other calls that take texts do the same.
QCoro::Task<std::optional<json::object>> SmsRepository::saveTokenConfig(qint64 provider, QString token, QString sender)
{
    co_return dataObject(co_await api().saveTokenConfig(tokens(), provider, std::move(token), std::move(sender)));
}

QCoro::Task<std::optional<json::object>> SmsRepository::saveAccountConfig(qint64 provider, QString username,
                                                                          QString password, QString sender)
{
    co_return dataObject(co_await api().saveAccountConfig(tokens(), provider, std::move(username),
                                                          std::move(password), std::move(sender)));
}

QCoro::Task<std::optional<json::object>> SmsRepository::addTemplate(QString subject, QString content)
{
    co_return dataObject(co_await api().addTemplate(tokens(), std::move(subject), std::move(content)));
}

QCoro::Task<std::optional<json::object>> SmsRepository::editTemplate(QString id, QString subject, QString content,
                                                                     qint64 type)
{
    co_return dataObject(co_await api().editTemplate(tokens(), std::move(id), std::move(subject), std::move(content), type));
}

QCoro::Task<std::optional<json::object>> SmsRepository::deleteTemplate(QString id)
{
    co_return dataObject(co_await api().deleteTemplate(tokens(), std::move(id)));
}

QCoro::Task<std::optional<json::object>> SmsRepository::send(qint64 provider, QStringList to, QString message)
{
    co_return dataObject(co_await api().send(tokens(), provider, std::move(to), std::move(message)));
}

} // namespace dv
