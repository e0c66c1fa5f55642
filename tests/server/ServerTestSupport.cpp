/*
 * Sets up an API client against a seeded local server and records what its callbacks report, so
 * that tests can compare both ends. SetUp seeds the account, points the base address at the server
 * and then makes the client; call() runs one request to its end, and received() with text() and
 * header() reads back what the server saw. The recorded lists belong to the fixture, so they
 * survive a second makeClient().
 */
#include "ServerTestSupport.h"

#include "platform/EnvConfig.h"
#include "server/JsonFields.h"

#include <QCoro/QCoroTask>

namespace json = boost::json;

namespace dv::test {

void ApiServerTest::SetUp()
{
    LocalServerTest::SetUp();
    ASSERT_TRUE(server.seed(json::parse(
        R"({"accounts":[{"_id":"u1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}]})")));
    // Comes before makeClient() so that the client is made with the server's address already in
    // place.
    EnvConfig::instance().set(QString::fromUtf16(kEnvApiBaseUrl), server.baseUrl());
    makeClient();
}

void ApiServerTest::TearDown()
{
    // The client holds a pointer to the fixture's channel and callbacks that capture the fixture,
    // so it goes first, while the server is still there.
    client.reset();
    // EnvConfig is a shared instance that outlives the fixture, so what SetUp put there must not
    // be left to the next test.
    EnvConfig::instance().loadText(QString(), QString());
    LocalServerTest::TearDown();
}

void ApiServerTest::makeClient()
{
    client = std::make_unique<ApiClient>(
        [this](const QString &refused) {
            ++renewalFailures;
            refusedTokens.append(refused);
        },
        [this](const TokenPair &renewed, const QString &spent) {
            renewedPairs.emplace_back(renewed.accessToken, renewed.refreshToken);
            spentTokens.append(spent);
        },
        &channel);
    client->onMessage = [this](const QString &text) { messages.append(text); };
    client->onTimestamp = [this](std::optional<qint64> value, quint64 session) {
        timestamps.push_back(value);
        timestampSessions.push_back(session);
    };
}

std::optional<Envelope> ApiServerTest::call(const QString &path, int version, json::object data, json::object query,
                                            std::optional<QString> access, std::optional<QString> refresh,
                                            const QString &method)
{
    // A token passed as nullopt goes out as an empty string. waitFor runs the event loop until the
    // request has finished, so callbacks can fire before this returns.
    return QCoro::waitFor(client->request(ApiRequest(path, {access.value_or(QString()), refresh.value_or(QString())})
                                              .withVersion(version)
                                              .withMethod(method)
                                              .withData(std::move(data))
                                              .withQuery(std::move(query))));
}

std::vector<json::object> ApiServerTest::received(const QString &path) const
{
    std::vector<json::object> found;
    for (const auto &entry : server.requests()) {
        const auto &request = entry.as_object();
        if (request.at("path").is_string() && text(request.at("path")) == path)
            found.push_back(request);
    }
    return found;
}

QString ApiServerTest::text(const json::value &value)
{
    // Strings come back without their JSON quotes; other values as JSON text, so null gives
    // "null".
    return value.is_string() ? toQString(value.get_string()) : QString::fromStdString(json::serialize(value));
}

QString ApiServerTest::header(const json::object &request, const char *name)
{
    const auto &headers = request.at("headers").as_object();
    const auto it = headers.find(name);
    // The marker tells an absent header from an empty one. The lookup is case-sensitive, so the
    // name must be spelt as the server recorded it.
    return it == headers.end() ? QStringLiteral("<none>") : text(it->value());
}

} // namespace dv::test
