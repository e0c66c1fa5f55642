#include "platform/EnvConfig.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using dv::EnvConfig;

namespace {

QString writeFile(const QByteArray &content)
{
    const QString path = QDir(dv::KnownFolders::temporary()).filePath(QStringLiteral(".env"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

} // namespace

TEST(EnvConfig, ReadsPairsAndSkipsCommentsAndBlankLines)
{
    EnvConfig config;
    ASSERT_TRUE(config.loadFile(writeFile("# agency server\n\nAPI_BASE_URL=http://127.0.0.1:9/\n  NAME = \"دراونل\"  \nEMPTY=\nURL=a=b\n")));
    EXPECT_EQ(config.value(QStringLiteral("API_BASE_URL")), QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(config.value(QStringLiteral("NAME")), QStringLiteral("دراونل"));
    EXPECT_TRUE(config.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(config.value(QStringLiteral("URL")), QStringLiteral("a=b"));
    EXPECT_TRUE(config.problems().isEmpty());
}

TEST(EnvConfig, MalformedLinesAreReportedWithTheirNumberAndSkipped)
{
    EnvConfig config;
    const QString path = writeFile("A=1\nno equals sign\n=value\nB=2\n9KEY=x\n");
    ASSERT_TRUE(config.loadFile(path));
    EXPECT_EQ(config.value(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(config.value(QStringLiteral("B")), QStringLiteral("2"));
    ASSERT_EQ(config.problems().size(), 3);
    EXPECT_EQ(config.problems()[0].line, 2);
    EXPECT_EQ(config.problems()[1].line, 3);
    EXPECT_EQ(config.problems()[2].line, 5);
    EXPECT_EQ(config.problemTexts()[0], path + QStringLiteral(":2: expected key=value"));
}

TEST(EnvConfig, MissingOrEmptyFileFailsAndKeepsNothing)
{
    struct Case { const char *name; bool create; QByteArray content; };
    const Case cases[] = {{"missing", false, {}}, {"empty", true, ""}, {"only comments", true, "# x\n\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EnvConfig config;
        config.set(QStringLiteral("OLD"), QStringLiteral("1"));
        const QString path = c.create ? writeFile(c.content) : QStringLiteral("/nonexistent/.env");
        EXPECT_FALSE(config.loadFile(path));
        EXPECT_FALSE(config.contains(QStringLiteral("OLD")));
        ASSERT_FALSE(config.problemTexts().isEmpty());
        EXPECT_TRUE(config.problemTexts().front().startsWith(path));
    }
}
