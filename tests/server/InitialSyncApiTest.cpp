/*
 * Checks that fetching the initial sync makes one GET with the given timestamp in its query and
 * the access token as bearer, and returns the answer's data. The fixture brings the local server,
 * the client and the recorded callbacks.
 */
#include "ServerTestSupport.h"

#include "server/InitialSyncApi.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;
using dv::test::ApiServerTest;

TEST_F(ApiServerTest, FetchChangesAsksForWhatChangedSinceTheTimestamp)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sync":{"account":{"login_popup":false},
        "changes":{"note":[{"_id":"n1","updated_at":3},{"_id":"n2","updated_at":9}]}}}})")));
    // Offline as well: the sync runs right after the join, before anything else.
    channel.joined = false;
    InitialSyncApi api(*client);
    struct Case {
        qint64 since;
        size_t notes;
    };
    // The seeded notes are stamped 3 and 9 and the bound is exclusive: since 0 gives both, since 5
    // gives n2, and since 9 gives none because 9 is not later than 9.
    for (const Case c : {Case{0, 2}, Case{5, 1}, Case{9, 0}}) {
        SCOPED_TRACE(c.since);
        // Without this the count of one request below would include the earlier rounds.
        ASSERT_TRUE(server.clearRequests());
        const auto answer = QCoro::waitFor(api.fetchChanges({QStringLiteral("tok-1"), QStringLiteral("ref-1")}, c.since));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->at("data").at("note").as_array().size(), c.notes);
        EXPECT_EQ(answer->at("data").at("account").at("_id"), "u1");
        const auto seen = received(QStringLiteral("initial/sync"));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].at("method"), "GET");
        EXPECT_EQ(text(seen[0].at("url")), QStringLiteral("/v1/initial/sync?timestamp=%1").arg(c.since));
        EXPECT_EQ(header(seen[0], "authorization"), QStringLiteral("Bearer tok-1"));
    }
    // None of the three answers may have reached the client's onTimestamp callback.
    EXPECT_TRUE(timestamps.empty());
}
