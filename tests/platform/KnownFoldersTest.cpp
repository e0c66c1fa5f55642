#include "platform/KnownFolders.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using dv::KnownFolders;

TEST(KnownFolders, TestsRunInTheirOwnTemporaryFolders)
{
    const QString home = QDir::homePath();
    for (auto kind : {KnownFolders::Kind::applicationSupport, KnownFolders::Kind::documents,
                      KnownFolders::Kind::downloads, KnownFolders::Kind::temporary}) {
        const QString path = KnownFolders::path(kind);
        EXPECT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
        EXPECT_FALSE(home != QDir::tempPath() && path.startsWith(home + QStringLiteral("/."))) << path.toStdString();
        EXPECT_TRUE(QDir(path).exists());
    }
}

TEST(KnownFolders, EachTestGetsAFreshSupportFolder)
{
    // Written here; the next test of this suite must not see it.
    static QString previous;
    const QString marker = QDir(KnownFolders::applicationSupport()).filePath(QStringLiteral("marker"));
    EXPECT_FALSE(QFile::exists(marker));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_NE(KnownFolders::applicationSupport(), previous);
    previous = KnownFolders::applicationSupport();
}

TEST(KnownFolders, EachTestGetsAFreshSupportFolderAgain)
{
    EXPECT_FALSE(QFile::exists(QDir(KnownFolders::applicationSupport()).filePath(QStringLiteral("marker"))));
}

TEST(KnownFolders, OverrideAndItsRemoval)
{
    const QString own = QDir(KnownFolders::temporary()).filePath(QStringLiteral("own-downloads"));
    KnownFolders::setOverride(KnownFolders::Kind::downloads, own);
    EXPECT_EQ(KnownFolders::downloads(), own);
    EXPECT_TRUE(QDir(own).exists());
    KnownFolders::setOverride(KnownFolders::Kind::downloads, {});
    EXPECT_NE(KnownFolders::downloads(), own);
}
