/*
 * Checks that an upload carries the access token of the store's current user, by uploading the
 * same file before and after a user is saved.
 */
#include "ServerTestSupport.h"
#include "TestFolders.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "server/UploadService.h"
#include "store/LocalRepository.h"
#include "store/LocalStore.h"
#include "sync/SessionTokens.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace dv;
using dv::test::ApiServerTest;

TEST_F(ApiServerTest, UploadsSendTheCurrentUsersTokens)
{
    TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
    LocalStore hub;
    hub.open();
    // Built once, before anyone is signed in: the second upload passes only if the token source
    // reads the store again instead of keeping its first answer.
    UploadService service(*client, currentTokenSource(hub));
    const QString path = QDir(dv::test::applicationSupportFolder()).filePath(QStringLiteral("a.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10, 'x'));
    file.close();

    // Nobody signed in: empty tokens, which the server refuses.
    EXPECT_FALSE(QCoro::waitFor(service.upload(2, path)));
    EXPECT_EQ(header(received(QStringLiteral("upload/start"))[0], "authorization").trimmed(), QStringLiteral("Bearer"));

    User user;
    user.serverId = QStringLiteral("u1");
    user.userType = UserType::user;
    user.current = true;
    user.accessToken = QStringLiteral("tok-1");
    user.refreshToken = QStringLiteral("ref-1");
    LocalRepository(hub).save(user);
    // Without this, index 0 below would still be the refused upload's request, with its empty
    // token.
    ASSERT_TRUE(server.clearRequests());
    EXPECT_TRUE(QCoro::waitFor(service.upload(2, path)));
    EXPECT_EQ(header(received(QStringLiteral("upload/start"))[0], "authorization"), QStringLiteral("Bearer tok-1"));
    TokenProtection::uninstall();
}
