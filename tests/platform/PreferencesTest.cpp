#include "platform/Preferences.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using dv::Preferences;

TEST(Preferences, MissingValuesAreNullAndFallbacksApply)
{
    auto &prefs = Preferences::instance();
    EXPECT_FALSE(prefs.getBool(QStringLiteral("night_mode")).has_value());
    EXPECT_EQ(prefs.intOr(QStringLiteral("db_version"), -1), -1);
    EXPECT_TRUE(prefs.boolOr(QStringLiteral("multiWindowMode"), true));
    EXPECT_FALSE(prefs.contains(QStringLiteral("taskbarColor")));
}

TEST(Preferences, TypedValuesSurviveAReload)
{
    auto &prefs = Preferences::instance();
    ASSERT_TRUE(prefs.setBool(QStringLiteral("night_mode"), true));
    ASSERT_TRUE(prefs.setInt(QStringLiteral("db_version"), 4));
    ASSERT_TRUE(prefs.setInt(QStringLiteral("big"), 1'700'000'000'000));
    ASSERT_TRUE(prefs.setDouble(QStringLiteral("ratio"), 5.0));
    ASSERT_TRUE(prefs.setString(QStringLiteral("name"), QStringLiteral("املاک")));
    ASSERT_TRUE(prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("ب")}));
    prefs.reload();
    EXPECT_EQ(prefs.getBool(QStringLiteral("night_mode")), true);
    EXPECT_EQ(prefs.getInt(QStringLiteral("db_version")), 4);
    EXPECT_EQ(prefs.getInt(QStringLiteral("big")), 1'700'000'000'000);
    // A double stays a double: 5.0 is not read as the integer 5.
    EXPECT_EQ(prefs.getDouble(QStringLiteral("ratio")), 5.0);
    EXPECT_FALSE(prefs.getInt(QStringLiteral("ratio")).has_value());
    EXPECT_EQ(prefs.getString(QStringLiteral("name")), QStringLiteral("املاک"));
    EXPECT_EQ(prefs.getStringList(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("ب")}));
}

TEST(Preferences, AValueOfAnotherTypeReadsAsMissing)
{
    auto &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("db_version"), QStringLiteral("four"));
    EXPECT_FALSE(prefs.getInt(QStringLiteral("db_version")).has_value());
    EXPECT_EQ(prefs.intOr(QStringLiteral("db_version"), -1), -1);
    EXPECT_TRUE(prefs.contains(QStringLiteral("db_version")));
}

TEST(Preferences, RemoveAndClear)
{
    auto &prefs = Preferences::instance();
    prefs.setInt(QStringLiteral("a"), 1);
    prefs.setInt(QStringLiteral("b"), 2);
    prefs.remove(QStringLiteral("a"));
    prefs.reload();
    EXPECT_FALSE(prefs.contains(QStringLiteral("a")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("b")));
    prefs.clear();
    prefs.reload();
    EXPECT_FALSE(prefs.contains(QStringLiteral("b")));
}

TEST(Preferences, ADamagedFileIsSetAsideNotLost)
{
    auto &prefs = Preferences::instance();
    {
        QFile file(prefs.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{not json");
    }
    prefs.reload();
    EXPECT_FALSE(prefs.contains(QStringLiteral("x")));
    EXPECT_TRUE(QFile::exists(prefs.filePath() + QStringLiteral(".damaged")));
    EXPECT_TRUE(prefs.setInt(QStringLiteral("x"), 1));
}
