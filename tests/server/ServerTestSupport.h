#pragma once

#include "FakeRealtimeChannel.h"
#include "LocalServer.h"

#include "server/ApiClient.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace dv::test {

// A local server with one account (access "tok-1", refresh "ref-1") and an API client
// pointed at it through the ".env" setting, with every callback recorded.
class ApiServerTest : public LocalServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh client, for tests that change the channel or the base address first.
    void makeClient();

    std::optional<Envelope> call(const QString &path, int version = 1, boost::json::object data = {},
                                 boost::json::object query = {}, std::optional<QString> access = QStringLiteral("tok-1"),
                                 std::optional<QString> refresh = QStringLiteral("ref-1"),
                                 const QString &method = QStringLiteral("POST"));

    // What the server received on a path (versioned paths without "v<n>/").
    std::vector<boost::json::object> received(const QString &path) const;
    static QString text(const boost::json::value &value);
    static QString header(const boost::json::object &request, const char *name);

    FakeRealtimeChannel channel{true};
    std::unique_ptr<ApiClient> client;
    QStringList messages;
    std::vector<std::pair<QString, QString>> renewedPairs;
    QStringList spentTokens;   // the refresh token each renewed pair replaced
    int renewalFailures = 0;
    QStringList refusedTokens; // the refresh token of each refused pair
    std::vector<std::optional<qint64>> timestamps;
    std::vector<quint64> timestampSessions; // the session tag of each timestamp's call
};

} // namespace dv::test
