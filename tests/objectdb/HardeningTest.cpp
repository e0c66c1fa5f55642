#include "StoreFixture.h"

#include "objectdb/StoreCheck.h"

#include <QtCore/QFile>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace dv::test {

namespace {

// A closed store of 300 samples whose texts span several pages each, so that records lie
// on overflow pages to the end of the file.
void writeStore(const QString &folder)
{
    QDir(folder).removeRecursively();
    ObjectStore store(folder, testModel());
    std::vector<Sample> samples(300);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].text = QString(6000, QLatin1Char('a' + char(i % 26)));
        samples[i].rank = qint64(i % 5);
    }
    store.box<Sample>().putMany(samples);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Reads everything a program would: every object, and a query over all of them.
void readEverything(const QString &folder)
{
    ObjectStore store(folder, testModel());
    store.box<Sample>().getAll();
    store.box<Sample>().query(Sample_::rank.equals(2)).build().find();
}

} // namespace

TEST(StoreHardening, FileCutShortIsRefusedBeforeItIsMapped)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/cut");
    writeStore(folder);
    const QByteArray whole = readAll(dataFile(folder));
    ASSERT_GT(whole.size(), 1 << 20);
    struct Case {
        const char *name;
        qsizetype length;
    };
    const Case cases[] = {
        {"one byte short", whole.size() - 1},
        {"last page gone", whole.size() - 4096},
        {"half", whole.size() / 2},
        {"the meta pages and a little", 2 * 4096 + 100},
        {"the first meta page only", 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(dataFile(folder), whole.left(c.length));
        try {
            ObjectStore store(folder, testModel());
            ADD_FAILURE() << "opened a file cut short";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
        }
        EXPECT_THROW(verifyStoreFolder(folder, testModel()), StoreError);
        EXPECT_FALSE(checkStoreInChildProcess(folder, testModel()).sound);
    }
    writeAll(dataFile(folder), whole);
    EXPECT_TRUE(checkStoreInChildProcess(folder, testModel()).sound);
    EXPECT_NO_THROW(readEverything(folder));
    // A check that does not end in time is stopped and counts as failed.
    const StoreCheckResult late = checkStoreInChildProcess(folder, testModel(), 0);
    EXPECT_FALSE(late.sound);
    EXPECT_TRUE(late.problem.contains(QStringLiteral("did not end")));
}

TEST(StoreHardening, RecordClaimingMoreBytesThanTheFileHoldsIsAStoreError)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/overflow");
    writeStore(folder);
    QByteArray bytes = readAll(dataFile(folder));
    // The leaf node of the last sample: data size (low, high 16 bits), flags (big data: on
    // overflow pages), key size 8, then the key, the id in big-endian bytes.
    const QByteArray node = QByteArray("\x01\x00\x08\x00", 4) + QByteArray("\x00\x00\x00\x00\x00\x00\x01\x2c", 8);
    const qsizetype at = bytes.indexOf(node);
    ASSERT_GE(at, 4);
    bytes[at - 1] = char(0x40);   // the high half of the size: a gigabyte more
    writeAll(dataFile(folder), bytes);

    ObjectStore store(folder, testModel());
    auto samples = store.box<Sample>();
    try {
        samples.get(300);
        ADD_FAILURE() << "read a record past the end of the file";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
    }
    EXPECT_THROW(samples.getAll(), StoreError);
    EXPECT_THROW(samples.query(Sample_::text.startsWith(QStringLiteral("x"))).build().count(), StoreError);
    EXPECT_EQ(samples.get(299)->text.size(), 6000);
    EXPECT_FALSE(checkStoreInChildProcess(folder, testModel()).sound);
}

TEST(StoreHardening, DamagedPagesFailTheCheckInItsChildProcess)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/pages");
    writeStore(folder);
    const QByteArray whole = readAll(dataFile(folder));
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    const Case cases[] = {
        {"every page after the meta pages",
         [](QByteArray &bytes) {
             for (qsizetype i = 2 * 4096; i < bytes.size(); ++i)
                 bytes[i] = char((i * 131) & 0xff);
         }},
        {"the headers of every page",
         [](QByteArray &bytes) {
             for (qsizetype page = 2 * 4096; page < bytes.size(); page += 4096)
                 std::memset(bytes.data() + page + 8, 0xff, 8);
         }},
        {"the nodes of the index's pages",
         [](QByteArray &bytes) {
             // Ids of rank 2 as index data: their neighbourhood is a leaf of the index.
             const QByteArray id = QByteArray("\x00\x00\x00\x00\x00\x00\x00\x03", 8);
             for (qsizetype at = bytes.indexOf(id); at >= 0; at = bytes.indexOf(id, at + 1))
                 std::memset(bytes.data() + std::max<qsizetype>(at - 24, (at / 4096) * 4096 + 16), 0xee, 24);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = whole;
        c.damage(bytes);
        writeAll(dataFile(folder), bytes);
        const StoreCheckResult result = checkStoreInChildProcess(folder, testModel());
        EXPECT_FALSE(result.sound);
        EXPECT_FALSE(result.problem.isEmpty());
    }
}

namespace {

constexpr qsizetype kPage = 4096;

quint16 u16At(const QByteArray &bytes, qsizetype at)
{
    quint16 value;
    std::memcpy(&value, bytes.constData() + at, 2);
    return value;
}
void setU16(QByteArray &bytes, qsizetype at, quint16 value) { std::memcpy(bytes.data() + at, &value, 2); }

// A closed store of four samples whose texts fill two leaf pages of their database, two
// records on each, under one branch page; gives the file offsets of the two leaf pages.
std::vector<qsizetype> writeTwoLeafStore(const QString &folder)
{
    QDir(folder).removeRecursively();
    {
        ObjectStore store(folder, testModel());
        std::vector<Sample> samples(4);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i].text = QString(1800, QLatin1Char(char('k' + i)));
            samples[i].rank = qint64(i);
        }
        store.box<Sample>().putMany(samples);
    }
    const QByteArray bytes = readAll(dataFile(folder));
    std::vector<qsizetype> leaves;
    for (qsizetype page = 2 * kPage; page + kPage <= bytes.size(); page += kPage) {
        const bool leaf = u16At(bytes, page + 10) == 0x02;
        if (leaf && bytes.mid(page, kPage).contains(QByteArray(200, 'k')))
            leaves.push_back(page);
        if (leaf && bytes.mid(page, kPage).contains(QByteArray(200, 'm')))
            leaves.push_back(page);
    }
    return leaves;
}

// The file offset of node i of the page.
qsizetype nodeOf(const QByteArray &bytes, qsizetype page, int i) { return page + u16At(bytes, page + 16 + 2 * i); }

} // namespace

// A store that opens cleanly but holds a damaged page: every read that meets the page fails
// with StoreError (corruptRecord), and the process goes on. Each case runs in a child
// process, so that a signal fails the case rather than the test program.
TEST(StoreHardening, DamagedPagesMetInUseAreStoreErrorsNeverSignals)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/leaves");
    const std::vector<qsizetype> leaves = writeTwoLeafStore(folder);
    ASSERT_EQ(leaves.size(), 2u) << "the samples fill two leaf pages";
    const QByteArray whole = readAll(dataFile(folder));
    const qsizetype leaf = leaves[0];
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    const Case cases[] = {
        {"a node offset moved by 0x200",
         [&](QByteArray &bytes) { setU16(bytes, leaf + 16, quint16(u16At(bytes, leaf + 16) + 0x200)); }},
        {"a node offset moved back by 0x200",
         [&](QByteArray &bytes) { setU16(bytes, leaf + 18, quint16(u16At(bytes, leaf + 18) - 0x200)); }},
        {"a node offset past the page", [&](QByteArray &bytes) { setU16(bytes, leaf + 18, 0xfff0); }},
        // LMDB follows a record of duplicates with a cursor this database does not have.
        {"a node's flags claim duplicates", [&](QByteArray &bytes) { setU16(bytes, nodeOf(bytes, leaf, 1) + 4, 0x04); }},
        {"a node's key runs past the page", [&](QByteArray &bytes) { setU16(bytes, nodeOf(bytes, leaf, 0) + 6, 0xf000); }},
        {"the page's free space out of range", [&](QByteArray &bytes) { setU16(bytes, leaf + 12, 0xfffe); }},
        {"the page claims to be a branch", [&](QByteArray &bytes) { setU16(bytes, leaf + 10, 0x01); }},
        {"the page's header names another page", [&](QByteArray &bytes) { bytes[leaf] = char(bytes[leaf] + 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = whole;
        c.damage(bytes);
        writeAll(dataFile(folder), bytes);
        const pid_t child = ::fork();
        if (child == 0) {
            int code = 0;
            try {
                ObjectStore store(folder, testModel());
                int told = 0;
                store.setDamageObserver([&told](const QString &) { ++told; });
                auto samples = store.box<Sample>();
                const auto corrupt = [&](const std::function<void()> &read) {
                    try {
                        read();
                        return false;
                    } catch (const StoreError &error) {
                        return error.kind() == StoreError::Kind::corruptRecord;
                    }
                };
                if (!corrupt([&] { samples.getAll(); }))
                    code = 2;
                for (ObjectId id = 1; id <= 4 && code == 0; ++id) {
                    if (!corrupt([&] { samples.get(id); }))
                        code = 3;
                }
                if (code == 0 && !corrupt([&] { samples.query(Sample_::rank.equals(2)).build().find(); }))
                    code = 4;
                store.box<Owner>().getAll();   // another database reads on
                if (code == 0 && told != 1)
                    code = 5;
            } catch (...) {
                code = 6;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(checkStoreInChildProcess(folder, testModel()).sound);
    }
    writeAll(dataFile(folder), whole);
    EXPECT_NO_THROW(readEverything(folder));
}

// Readers looping without a pause must not keep a growth of the map, which waits for every
// transaction to end, from ever getting its turn.
TEST(StoreHardening, WriterGrowsTheMapAmongBusyReaders)
{
    StoreOptions options;
    options.mapSize = 64 * 1024;
    options.syncEveryCommit = false;
    ObjectStore store(applicationSupportFolder() + QStringLiteral("/busy"), testModel(), options);
    auto samples = store.box<Sample>();
    Sample first;
    samples.put(first);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                try {
                    if (!samples.get(1))
                        ++failures;
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    const QString text(4000, QLatin1Char('w'));
    for (int i = 0; i < 200; ++i) {
        Sample sample;
        sample.text = text;
        samples.put(sample);
    }
    done = true;
    for (auto &reader : readers)
        reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(samples.count(), 201u);
    EXPECT_GT(store.mapSize(), 16 * options.mapSize);
}

// Another process grows the map under an open store: this one adopts the new size where its
// next transaction begins, for reads and writes alike.
TEST(StoreHardening, SecondProcessGoesOnAfterTheMapGrew)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/shared");
    StoreOptions options;
    options.mapSize = 64 * 1024;
    options.syncEveryCommit = false;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Forked before this process opens the store, so the child owns no part of it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(3);
        try {
            ObjectStore grower(folder, testModel(), options);
            std::vector<Sample> many(1000);
            for (auto &sample : many)
                sample.text = QString(3000, QLatin1Char('g'));
            grower.box<Sample>().putMany(many);
            ::_exit(grower.mapSize() > 32 * options.mapSize ? 0 : 4);
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(go[0]);
    ObjectStore store(folder, testModel(), options);
    auto samples = store.box<Sample>();
    Sample first;
    first.text = QStringLiteral("first");
    samples.put(first);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(samples.count(), 1001u);
    EXPECT_EQ(samples.get(1001)->text.size(), 3000);
    Sample last;
    EXPECT_EQ(samples.put(last), 1002);
    EXPECT_GE(store.mapSize(), 32 * options.mapSize);
}

} // namespace dv::test
