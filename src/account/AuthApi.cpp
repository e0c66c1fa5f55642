#include "AuthApi.h"

#include "server/JsonFields.h"

#include <boost/json/array.hpp>

namespace dv {

// Bodies are built before the co_await: g++ 12 cannot keep an initializer list alive
// across one.

QCoro::Task<std::optional<Envelope>> AuthApi::requestCode(QString mobile)
{
    boost::json::object body;
    body["mobile"] = toJsonString(mobile);
    co_return co_await m_client.request(ApiRequest(QStringLiteral("auth/request-code")).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> AuthApi::verifyCode(QString mobile, QString code)
{
    boost::json::object body;
    body["mobile"] = toJsonString(mobile);
    body["code"] = toJsonString(code);
    co_return co_await m_client.request(ApiRequest(QStringLiteral("auth/verify-code")).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> AuthApi::login(boost::json::object body, TokenPair tokens)
{
    co_return co_await m_client.request(ApiRequest(QStringLiteral("auth/login"), std::move(tokens)).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> AccountApi::mine(QStringList mobiles, TokenPair tokens)
{
    boost::json::array list;
    for (const auto &mobile : mobiles)
        list.push_back(toJsonString(mobile));
    boost::json::object body;
    body["mobile"] = std::move(list);
    co_return co_await m_client.request(ApiRequest(QStringLiteral("account/mine"), std::move(tokens)).withData(std::move(body)));
}

} // namespace dv
