#include "platform/KnownFolders.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"

#include <QCoro/QCoroTask>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using dv::TokenProtection;
using dv::TokenSealer;

namespace {

QByteArray fixedKey(char fill = 'k') { return QByteArray(TokenSealer::kKeySize, fill); }

} // namespace

TEST(TokenSealer, SealedTextHidesTheTokenAndUnsealsToIt)
{
    const TokenSealer sealer(fixedKey());
    const QString cases[] = {
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI2NTQzIn0.sig"),
        QStringLiteral("توکن-فارسی-۱۲۳"),
        QString(),
    };
    for (const auto &plain : cases) {
        SCOPED_TRACE(plain.toStdString());
        const QString sealed = sealer.seal(plain);
        if (!plain.isEmpty()) {
            EXPECT_FALSE(sealed.contains(plain));
        }
        for (const QChar c : sealed)
            EXPECT_LT(c.unicode(), 0x80);
        EXPECT_EQ(sealer.unseal(sealed), plain);
    }
    // A fresh nonce every time: the same token never gives the same text twice.
    EXPECT_NE(sealer.seal(QStringLiteral("abc")), sealer.seal(QStringLiteral("abc")));
}

TEST(TokenSealer, ForeignOrDamagedTextDoesNotUnseal)
{
    const TokenSealer sealer(fixedKey('a'));
    const TokenSealer other(fixedKey('b'));
    const QString sealed = sealer.seal(QStringLiteral("refresh-token"));
    QString flipped = sealed;
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString cases[] = {
        other.seal(QStringLiteral("refresh-token")),
        flipped,
        sealed.left(10),
        QStringLiteral("refresh-token"), // a token that was stored in clear by an older build
        QStringLiteral("s1.!!!not-base64!!!"),
        QString(),
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(sealer.unseal(text).has_value());
    }
}

TEST(TokenSealer, KeyOfAnotherSizeIsRefused)
{
    EXPECT_THROW(TokenSealer(QByteArray(16, 'x')), std::invalid_argument);
    EXPECT_NO_THROW(TokenSealer(TokenSealer::newKey()));
    EXPECT_NE(TokenSealer::newKey(), TokenSealer::newKey());
}

class TokenKeyFile : public ::testing::Test {
protected:
    void TearDown() override { TokenProtection::uninstall(); }
};

TEST_F(TokenKeyFile, IsOwnerOnlyAndKeptAcrossCalls)
{
    const QByteArray first = TokenProtection::keyFromFile();
    ASSERT_EQ(first.size(), TokenSealer::kKeySize);
    QFile file(TokenProtection::keyFilePath());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(TokenProtection::keyFromFile(), first);
}

TEST_F(TokenKeyFile, UnusableFileIsReplacedByANewKey)
{
    {
        QFile file(TokenProtection::keyFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("short");
    }
    const QByteArray key = TokenProtection::keyFromFile();
    EXPECT_EQ(key.size(), TokenSealer::kKeySize);
    EXPECT_EQ(TokenProtection::keyFromFile(), key);
}

TEST_F(TokenKeyFile, CurrentSealerWithoutInstallUsesTheKeyFile)
{
    const QString sealed = TokenProtection::current()->seal(QStringLiteral("tok"));
    EXPECT_TRUE(QFile::exists(TokenProtection::keyFilePath()));
    TokenProtection::uninstall();
    // A new sealer over the same file still opens what the first one sealed.
    EXPECT_EQ(TokenProtection::current()->unseal(sealed), QStringLiteral("tok"));
}

TEST_F(TokenKeyFile, InstalledSealerIsTheOneInUse)
{
    auto fixed = std::make_shared<TokenSealer>(fixedKey());
    TokenProtection::install(fixed);
    EXPECT_EQ(TokenProtection::current(), fixed);
    EXPECT_FALSE(QFile::exists(TokenProtection::keyFilePath()));
}

TEST_F(TokenKeyFile, PrepareWithoutKeychainServiceFallsBackToTheKeyFile)
{
    // The test machine runs no keychain service; the key must then come from the file.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is present; the keychain may answer";
    QCoro::waitFor(TokenProtection::prepare());
    ASSERT_TRUE(QFile::exists(TokenProtection::keyFilePath()));
    const TokenSealer fromFile(TokenProtection::keyFromFile());
    EXPECT_EQ(fromFile.unseal(TokenProtection::current()->seal(QStringLiteral("x"))), QStringLiteral("x"));
}
