/*
 * Turns each SMS provider operation into one request to the API client and hands back the client's
 * answer unchanged. Reads and deletions carry no body, while saving, adding, editing and sending
 * build a JSON object first. Parameters are taken by value because these are coroutines:
 * references to a caller's temporaries could dangle once the coroutine suspends. The tokens are
 * then moved into the request.
 */
#include "settings/sms/SmsApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"
#include "settings/sms/SmsRecords.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

constexpr QStringView kTemplatePath = u"sms-provider/config/template";
// The trailing slash matters: an id is appended to this prefix, while adding a template uses the
// path without it.
constexpr QStringView kTemplatePrefix = u"sms-provider/config/template/";

} // namespace

QCoro::Task<std::optional<Envelope>> SmsApi::getProviders(TokenPair tokens)
{
    co_return co_await m_client.request(ApiRequest(u"sms-provider"_s, std::move(tokens)).withMethod(u"GET"_s));
}

QCoro::Task<std::optional<Envelope>> SmsApi::getConfig(TokenPair tokens)
{
    co_return co_await m_client.request(ApiRequest(u"sms-provider/config"_s, std::move(tokens)).withMethod(u"GET"_s));
}

QCoro::Task<std::optional<Envelope>> SmsApi::saveTokenConfig(TokenPair tokens, qint64 provider, QString token,
                                                             QString sender)
{
    json::object body;
    body["provider"] = provider;
    body["token"] = toJsonString(token);
    body["sender"] = toJsonString(sender);
    // No method is named here, so the request keeps ApiRequest's own choice for one with data; the
    // calls that need GET, PUT or DELETE set it explicitly.
    co_return co_await m_client.request(
        ApiRequest(u"sms-provider/config"_s, std::move(tokens)).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> SmsApi::saveAccountConfig(TokenPair tokens, qint64 provider, QString username,
                                                               QString password, QString sender)
{
    // Posts to the same path as saveTokenConfig; only the body's fields differ, with a username
    // and password in place of the token.
    json::object body;
    body["provider"] = provider;
    body["username"] = toJsonString(username);
    body["password"] = toJsonString(password);
    body["sender"] = toJsonString(sender);
    co_return co_await m_client.request(
        ApiRequest(u"sms-provider/config"_s, std::move(tokens)).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> SmsApi::addTemplate(TokenPair tokens, QString subject, QString content)
{
    json::object body;
    body["subject"] = toJsonString(subject);
    body["content"] = toJsonString(content);
    // A new template always gets the personal type, whereas editTemplate sends the type its caller
    // passes.
    body["type"] = SmsTemplate::kPersonalType;
    co_return co_await m_client.request(
        ApiRequest(kTemplatePath.toString(), std::move(tokens)).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> SmsApi::editTemplate(TokenPair tokens, QString id, QString subject,
                                                          QString content, qint64 type)
{
    const std::optional<QString> path = pathWithSegment(kTemplatePrefix, id);
    // An id that yields no path ends the call before any request. The caller gets the same empty
    // result as for a failed request and cannot tell the two apart.
    if (!path)
        co_return std::nullopt;
    json::object body;
    body["subject"] = toJsonString(subject);
    body["content"] = toJsonString(content);
    body["type"] = type;
    co_return co_await m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> SmsApi::deleteTemplate(TokenPair tokens, QString id)
{
    const std::optional<QString> path = pathWithSegment(kTemplatePrefix, id);
    if (!path)
        co_return std::nullopt;
    co_return co_await m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s));
}

QCoro::Task<std::optional<Envelope>> SmsApi::send(TokenPair tokens, qint64 provider, QStringList to, QString message)
{
    json::array numbers;
    // Reserving once avoids repeated growth for long recipient lists. The numbers keep their
    // order, and an empty list is sent as an empty array.
    numbers.reserve(std::size_t(to.size()));
    for (const QString &number : to)
        numbers.push_back(toJsonString(number));
    json::object body;
    body["provider"] = provider;
    body["to"] = std::move(numbers);
    body["message"] = toJsonString(message);
    co_return co_await m_client.request(
        ApiRequest(u"sms-provider/send"_s, std::move(tokens)).withData(std::move(body)));
}

} // namespace dv
