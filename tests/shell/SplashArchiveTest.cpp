/*
 * Tests how downloaded archives are unpacked: which entry names pass, how much may be unpacked,
 * what is reported on the way and what is left on disk. A test makes an archive in memory,
 * writeArchive() puts it into one temporary folder, and extract() unpacks it into another while
 * collecting the progress reports. A result of nullopt means success, a string is the reason for
 * the failure. In both outcomes the downloaded archive is expected to be gone afterwards.
 */
#include "shell/splash/ArchiveExtraction.h"

#include "PeakMemory.h"
#include "ZipWriter.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace dv;

namespace {

const QByteArray kPassword = "AB123456cd";

// Two dots count only as a whole path part, so "a/..b/c" passes while "image/.." fails. A drive
// letter is refused even without a slash after it ("c:x"), a backslash separates parts like a
// slash, and an empty name is refused too.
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
    // The path is the same for every call, so a later archive replaces the earlier one. The file
    // is closed on return, which puts the bytes on disk before the extraction opens it.
    QString writeArchive(const QByteArray &bytes)
    {
        const QString path = work.filePath(QStringLiteral("download.zip"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Blocks until the extraction has finished. The reports are cleared first, so progress holds
    // the (total, current) pairs of the latest call alone.
    std::optional<QString> extract(const QString &archive, const QByteArray &password, bool nested)
    {
        progress.clear();
        return QCoro::waitFor(extractArchive(archive, password, nested, target->path(),
                                             [this](qint64 total, qint64 current) { progress.emplace_back(total, current); }));
    }
    // A missing file reads as empty, just like an empty one; comparing with content that is not
    // empty therefore also proves that the file exists.
    QByteArray read(const QString &relative)
    {
        QFile file(target->filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The archive lies outside the target, so checks for an empty target see nothing but what the
    // extraction left there. The target is held by pointer because a test with several cases swaps
    // in a new folder for each.
    QTemporaryDir work;
    std::unique_ptr<QTemporaryDir> target = std::make_unique<QTemporaryDir>();
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(ArchiveExtractionTest, NestedArchiveUnpacksInOrderWithProgressAndDeletesTheDownload)
{
    // The inner archive has no password of its own; the outer one is encrypted and holds it as a
    // single entry. Each folder entry stands before the file inside it.
    const QByteArray inner = writeZip({{QStringLiteral("lottie/"), {}},
                                       {QStringLiteral("lottie/anim_logo_roll.json"), "{}"},
                                       {QStringLiteral("image/"), {}},
                                       {QStringLiteral("image/logo.webp"), "RIFF"}});
    const QString archive = writeArchive(writeZip({{QStringLiteral("inner.zip"), inner}}, kPassword));
    ASSERT_EQ(extract(archive, kPassword, true), std::nullopt);
    // Folders count as entries, so two folders and two files make a total of 4. One report comes
    // before the first entry and one after each, five in all; the outer archive's single entry
    // does not show up.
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
    // With no entries the opening report is also the last, so a reader of the progress has to cope
    // with a total of zero.
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(ArchiveExtractionTest, AnEntryLeavingTheFolderFailsBeforeAnythingIsWritten)
{
    // The bad name comes third, after a folder and a file that would unpack. An empty progress
    // list and an empty target thus show that the names are checked before the first entry is
    // written, not one by one on the way.
    for (const char *evil : {"../outside.txt", "db_structure/../../outside.txt", "/tmp/outside.txt"}) {
        SCOPED_TRACE(evil);
        const QString archive = writeArchive(writeZip({{QStringLiteral("db_structure/"), {}},
                                                       {QStringLiteral("db_structure/database.json"), "[]"},
                                                       {QString::fromUtf8(evil), "gotcha"}},
                                                      kPassword));
        EXPECT_NE(extract(archive, kPassword, false), std::nullopt);
        EXPECT_TRUE(progress.empty());
        // Both relative names lead to the folder that holds the target: "db_structure/../.."
        // climbs out of db_structure and then out of the target.
        EXPECT_FALSE(QFile::exists(QFileInfo(target->path()).dir().filePath(QStringLiteral("outside.txt"))));
        EXPECT_TRUE(QDir(target->path()).isEmpty());
        EXPECT_FALSE(QFile::exists(archive));
    }
}

TEST_F(ArchiveExtractionTest, BadArchivesFailAndLeaveNoDownloadBehind)
{
    // This pair unpacks with the right password, so the cases below fail through the one thing
    // they change.
    const ZipEntries entries{{QStringLiteral("db_structure/"), {}}, {QStringLiteral("db_structure/database.json"), "[]"}};
    const QByteArray good = writeZip(entries, kPassword);
    struct Case {
        const char *name;
        QByteArray bytes;
        QByteArray password;
        bool nested;
    };
    // The damaged archive keeps its first half and so loses the directory that a ZIP file has at
    // its end. In the last four cases a part of the archive is in order, yet nothing of it may
    // remain: a file needs its folder entry before it, and with a password set every file has to
    // be encrypted, the inner archive included.
    const Case cases[] = {
        {"wrong password", good, "XX000000zz", false},
        {"no password", good, {}, false},
        {"damaged", good.left(good.size() / 2), kPassword, false},
        {"not an archive", "hello", kPassword, false},
        {"nested without an inner archive", good, kPassword, true},
        {"a file before its folder", writeZip({{QStringLiteral("db_structure/database.json"), "[]"}}, kPassword), kPassword, false},
        {"a later file without its folder",
         writeZip({entries[0], entries[1], {QStringLiteral("missing/x.json"), "{}"}}, kPassword), kPassword, false},
        {"an unencrypted file beside encrypted ones while a password is set",
         writeZip({entries[0], entries[1], {QStringLiteral("db_structure/plain.json"), "{}"}}, kPassword,
                  {QStringLiteral("db_structure/plain.json")}),
         kPassword, false},
        {"an unencrypted inner archive while a password is set",
         writeZip({{QStringLiteral("inner.zip"), writeZip(entries)}}, kPassword, {QStringLiteral("inner.zip")}), kPassword,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so that leftovers of one case can't fail the next.
        target = std::make_unique<QTemporaryDir>();
        const QString archive = writeArchive(c.bytes);
        EXPECT_NE(extract(archive, c.password, c.nested), std::nullopt);
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_FALSE(QFile::exists(target->filePath(QStringLiteral("db_structure/database.json"))));
        // Hidden files are listed too, so that a temporary file with a leading dot would also be
        // noticed.
        EXPECT_TRUE(QDir(target->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Without a password set, files without encryption are what the archive is.
TEST_F(ArchiveExtractionTest, WithoutAPasswordPlainFilesUnpack)
{
    const QString archive = writeArchive(writeZip({{QStringLiteral("a/"), {}}, {QStringLiteral("a/b.json"), "{}"}}));
    ASSERT_EQ(extract(archive, {}, false), std::nullopt);
    EXPECT_EQ(read(QStringLiteral("a/b.json")), "{}");
}

TEST(ArchiveBound, ATotalAndARatioToTheArchivesSize)
{
    constexpr qint64 kMiB = qint64(1) << 20;
    struct Case {
        qint64 archive;
        qint64 bound;
    };
    // The bound is flat for small archives, then grows with the archive's size times the ratio,
    // and ends at a fixed cap that 6 MiB already reaches. The largest qint64 would overflow when
    // multiplied by a ratio above one, so the cap has to be applied without that product.
    const Case cases[] = {
        {0, kUnpackedBytesFreeOfRatio},
        {4096, kUnpackedBytesFreeOfRatio},
        {2 * kMiB, 2 * kMiB * kMaxInflationRatio},
        {6 * kMiB, kMaxUnpackedBytes},
        {qint64(1) << 40, kMaxUnpackedBytes},
        {std::numeric_limits<qint64>::max(), kMaxUnpackedBytes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(unpackedBoundOf(c.archive), c.bound);
    }
}

// Archives past the bound are refused before a byte is unpacked, leaving the folder as it
// was; one within it is written in pieces, never held whole.
TEST_F(ArchiveExtractionTest, ArchivesPastTheirBoundAreRefusedAndEntriesAreWrittenInPieces)
{
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    // A folder and a file from an earlier installation, which a refused archive must leave as they
    // are.
    QDir(target->path()).mkpath(QStringLiteral("lottie"));
    {
        QFile kept(target->filePath(QStringLiteral("lottie/kept.json")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    // Puts the folder entry in front. Without it the archives would fail for a file that lacks its
    // folder, and the bound would not be tested.
    const auto folders = [](ZipEntries entries) {
        entries.insert(entries.begin(), {QStringLiteral("lottie/"), {}});
        return entries;
    };
    // 40 entries of 2 MiB make 80 MiB, while no single one is large: the bound has to hold for the
    // sum of the entries.
    ZipEntries many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(QStringLiteral("lottie/zeros-%1.bin").arg(i), QByteArray(2 * kMiB, '\0'));
    struct Case {
        const char *name;
        QByteArray archive;
        bool nested;
    };
    // The first archive carries an entry named like the kept file, so writing even the start of it
    // would destroy the old content. In the third the zeros sit one level down, where the outer
    // archive's entry is itself small.
    const Case cases[] = {
        {"one large entry of zeros", writeZip(folders({{QStringLiteral("lottie/kept.json"), QByteArray(64 * kMiB, '\0')}}), kPassword),
         false},
        {"many entries of zeros", writeZip(folders(many), kPassword), false},
        {"an inner archive of zeros",
         writeZip({{QStringLiteral("inner.zip"), writeZip(folders({{QStringLiteral("lottie/z.bin"), QByteArray(64 * kMiB, '\0')}}))}},
                  kPassword),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = writeArchive(c.archive);
        const auto failure = extract(archive, kPassword, c.nested);
        ASSERT_NE(failure, std::nullopt);
        // The message has to name the bound, so that a failure for some other reason does not pass
        // as a refusal.
        EXPECT_TRUE(failure->contains(u"bound")) << failure->toStdString();
        // At most the opening report with nothing done yet may have come; a second one would mean
        // that an entry was unpacked.
        EXPECT_LE(progress.size(), 1u) << "nothing unpacked";
        EXPECT_EQ(read(QStringLiteral("lottie/kept.json")), "kept");
        EXPECT_EQ(QDir(target->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("lottie")});
        EXPECT_EQ(QDir(target->filePath(QStringLiteral("lottie"))).entryList(QDir::Files), QStringList{QStringLiteral("kept.json")});
        EXPECT_FALSE(QFile::exists(archive));
    }

    // 24 MiB that do not compress: the archive is as large, and within its bound.
    QByteArray noise(24 * kMiB, Qt::Uninitialized);
    // A linear congruential generator with a fixed start gives the same bytes in every run;
    // quint32 wraps at 2^32 by definition. The top byte is taken because the low bits of such a
    // generator repeat after short periods. The first step gives 1664525 + 1013904223 =
    // 1015568748, and shifted right by 24 that is the byte 60.
    quint32 seed = 1;
    for (char &byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    const QString archive = writeArchive(writeZip(folders({{QStringLiteral("lottie/noise.bin"), noise}}), kPassword));
    // The hash stands in for the content, so that the 24 MiB buffer can be released before the
    // memory is measured.
    const QByteArray expected = QCryptographicHash::hash(noise, QCryptographicHash::Sha256);
    noise = QByteArray();
    // The order matters: reset the peak, read the present use, unpack, read the peak.
    const bool measured = dv::test::resetPeakMemory();
    const qint64 before = dv::test::statusKiB("VmRSS:");
    ASSERT_EQ(extract(archive, kPassword, false), std::nullopt);
    // Read before the check below loads the whole unpacked file, which would raise the peak by 24
    // MiB.
    const qint64 peak = dv::test::statusKiB("VmHWM:");
    EXPECT_EQ(QCryptographicHash::hash(read(QStringLiteral("lottie/noise.bin")), QCryptographicHash::Sha256), expected);
    EXPECT_EQ(read(QStringLiteral("lottie/kept.json")), "kept");
    // Where the peak can't be reset or a figure can't be read, the memory check is left out and
    // the content checks still count.
    if (measured && before > 0 && peak > 0) {
        // The figures are in KiB, so the limit is 8 MiB, a third of the entry's 24 MiB: holding
        // the entry whole would break it.
        EXPECT_LT(peak - before, 8 * 1024) << "KiB held above the start while unpacking";
    }
}

} // namespace
