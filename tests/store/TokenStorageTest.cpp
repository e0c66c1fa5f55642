/*
 * Checks how a User's tokens travel between memory and the stored record: sealed on put, unsealed
 * on get, and left out when null. The tests compare the raw bytes of a record with the object read
 * back. The sealer is installed process-wide through TokenProtection, so a test can change the key
 * between writing and reading.
 */
#include "MessageLog.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

class TokenStorage : public StoreFixture {};

TEST_F(TokenStorage, TokensAreStoredSealedAndReadBackPlain)
{
    auto users = store().box<User>();
    User user;
    user.accessToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.access-secret");
    user.refreshToken = QStringLiteral("refresh-secret-۱۲۳");
    users.put(user);

    // recordBytes gives the record as stored, without the unsealing that get does.
    const auto record = users.recordBytes(user.id);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->contains("access-secret"));
    EXPECT_FALSE(record->contains(QStringLiteral("refresh-secret-۱۲۳").toUtf8()));
    // Shows that both tokens were written; without this, a token that was simply dropped would
    // pass the checks above.
    EXPECT_TRUE(recordHasField(*record, 23));
    EXPECT_TRUE(recordHasField(*record, 24));

    const auto back = users.get(user.id);
    EXPECT_EQ(back->accessToken, user.accessToken);
    EXPECT_EQ(back->refreshToken, user.refreshToken);
}

TEST_F(TokenStorage, NullTokenIsAnAbsentFieldAndTheNullTestStillWorks)
{
    auto users = store().box<User>();
    User signedOut, signedIn;
    signedIn.accessToken = QStringLiteral("a");
    users.put(signedOut);
    users.put(signedIn);
    const auto record = users.recordBytes(signedOut.id);
    EXPECT_FALSE(recordHasField(*record, 23));
    EXPECT_EQ(users.get(signedOut.id)->accessToken, std::nullopt);
    // The query looks at whether the field is present, so it works although the value is sealed.
    EXPECT_EQ(users.query(User_::accessToken.notNull()).build().findIds(), std::vector<ObjectId>{signedIn.id});
    // Neither user was given a refresh token, hence two.
    EXPECT_EQ(users.query(User_::refreshToken.isNull()).build().count(), 2u);
}

TEST_F(TokenStorage, TokenSealedWithAnotherKeyReadsAsNoneAndIsNotLogged)
{
    auto users = store().box<User>();
    User user;
    user.accessToken = QStringLiteral("the-secret-token");
    users.put(user);
    // Installed after the put, so the record is still sealed with the earlier key.
    TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'z')));
    MessageLog log;
    const auto back = users.get(user.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, std::nullopt);
    // An empty log would let the loop below pass without checking anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const auto &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("the-secret-token")));
}
