#include "shell/splash/ArchiveExtraction.h"

#include "ZipWriter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

using namespace dv;

namespace {

const QByteArray kPassword = "AB123456cd";

TEST(ArchiveEntryName, OnlyRelativeNamesInsideTheFolderPass)
{
    struct Case {
        const char *name;
        bool safe;
    };
    const Case cases[] = {
        {"image/general/img_logo.webp", true}, {"lottie/", true}, {"a/..b/c", true},
        {"../outside.txt", false}, {"image/../../outside", false}, {"image/..", false},
        {"/etc/passwd", false}, {"C:/Windows/x", false}, {"c:x", false}, {"image\\..\\x", false}, {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSafeEntryName(QString::fromUtf8(c.name)), c.safe);
    }
}

class ArchiveExtractionTest : public ::testing::Test {
protected:
    QString writeArchive(const QByteArray &bytes)
    {
        const QString path = work.filePath(QStringLiteral("download.zip"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    std::optional<QString> extract(const QString &archive, const QByteArray &password, bool nested)
    {
        progress.clear();
        return QCoro::waitFor(extractArchive(archive, password, nested, target->path(),
                                             [this](qint64 total, qint64 current) { progress.emplace_back(total, current); }));
    }
    QByteArray read(const QString &relative)
    {
        QFile file(target->filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir work;
    std::unique_ptr<QTemporaryDir> target = std::make_unique<QTemporaryDir>();
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(ArchiveExtractionTest, NestedArchiveUnpacksInOrderWithProgressAndDeletesTheDownload)
{
    const QByteArray inner = writeZip({{QStringLiteral("lottie/"), {}},
                                       {QStringLiteral("lottie/anim_logo_roll.json"), "{}"},
                                       {QStringLiteral("image/"), {}},
                                       {QStringLiteral("image/logo.webp"), "RIFF"}});
    const QString archive = writeArchive(writeZip({{QStringLiteral("inner.zip"), inner}}, kPassword));
    ASSERT_EQ(extract(archive, kPassword, true), std::nullopt);
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}));
    EXPECT_EQ(read(QStringLiteral("lottie/anim_logo_roll.json")), "{}");
    EXPECT_EQ(read(QStringLiteral("image/logo.webp")), "RIFF");
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(QFile::exists(target->filePath(QStringLiteral("inner.zip"))));
}

TEST_F(ArchiveExtractionTest, AnEmptyArchiveSucceedsWithProgressZeroOfZero)
{
    const QString archive = writeArchive(writeZip({}, kPassword));
    ASSERT_EQ(extract(archive, kPassword, false), std::nullopt);
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(ArchiveExtractionTest, AnEntryLeavingTheFolderFailsBeforeAnythingIsWritten)
{
    for (const char *evil : {"../outside.txt", "db_structure/../../outside.txt", "/tmp/outside.txt"}) {
        SCOPED_TRACE(evil);
        const QString archive = writeArchive(writeZip({{QStringLiteral("db_structure/"), {}},
                                                       {QStringLiteral("db_structure/database.json"), "[]"},
                                                       {QString::fromUtf8(evil), "gotcha"}},
                                                      kPassword));
        EXPECT_NE(extract(archive, kPassword, false), std::nullopt);
        EXPECT_TRUE(progress.empty());
        EXPECT_FALSE(QFile::exists(QFileInfo(target->path()).dir().filePath(QStringLiteral("outside.txt"))));
        EXPECT_TRUE(QDir(target->path()).isEmpty());
        EXPECT_FALSE(QFile::exists(archive));
    }
}

TEST_F(ArchiveExtractionTest, BadArchivesFailAndLeaveNoDownloadBehind)
{
    const ZipEntries entries{{QStringLiteral("db_structure/"), {}}, {QStringLiteral("db_structure/database.json"), "[]"}};
    const QByteArray good = writeZip(entries, kPassword);
    struct Case {
        const char *name;
        QByteArray bytes;
        QByteArray password;
        bool nested;
    };
    const Case cases[] = {
        {"wrong password", good, "XX000000zz", false},
        {"no password", good, {}, false},
        {"damaged", good.left(good.size() / 2), kPassword, false},
        {"not an archive", "hello", kPassword, false},
        {"nested without an inner archive", good, kPassword, true},
        {"a file before its folder", writeZip({{QStringLiteral("db_structure/database.json"), "[]"}}, kPassword), kPassword, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        target = std::make_unique<QTemporaryDir>();
        const QString archive = writeArchive(c.bytes);
        EXPECT_NE(extract(archive, c.password, c.nested), std::nullopt);
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_FALSE(QFile::exists(target->filePath(QStringLiteral("db_structure/database.json"))));
    }
}

} // namespace
