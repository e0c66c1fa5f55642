/*
 * Checks what a store keeps when things go wrong: a writer killed at work, bytes damaged on disk,
 * a file that is no database, and a map that has to grow or is full. The tests open stores
 * directly in folders of their own, and close one by leaving its scope before the files are
 * touched or the folder is opened again. For the kill, a forked child writes and sends ids through
 * a pipe after their commit, and the parent then looks for each of them in the reopened store.
 */
#include "StoreFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <csignal>
#include <optional>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace dv::test {

namespace {

// Writes transactions in a loop and reports each id once its commit has returned; with a
// group size, they commit that many at a time in a write group.
[[noreturn]] void runCrashChild(const QString &folder, int reportFd, bool deferMetaSync, int groupSize)
{
    // Nothing may leave this function, or the forked copy would carry on running the parent's
    // tests. The codes tell the failures apart: 2 for an exception, 3 for a failed report. Leaving
    // by _exit also skips the exit handlers inherited from the parent.
    try {
        ObjectStore store(folder, testModel());
        store.setMetaSyncDeferred(deferMetaSync);
        auto samples = store.box<Sample>();
        auto notes = store.box<Note>();
        const QString filler(300, QLatin1Char('f'));
        std::optional<WriteGroup> group;
        if (groupSize > 0)
            group.emplace(store);
        // Ids wait here until their commit is done; one reported earlier could rightly be missing
        // after the kill.
        std::vector<qint64> inGroup;
        for (qint64 round = 1;; ++round) {
            Sample sample;
            sample.number = round;
            // The text ends in the same number the record holds, so the parent can tell whether
            // the two belong together.
            sample.text = filler + QString::number(round);
            sample.tags = QStringList{QString::number(round), filler};
            // Sample and note share a transaction, so a store with unequal counts of them would
            // hold half of one.
            store.write([&] {
                samples.put(sample);
                Note note;
                note.position = round;
                notes.put(note);
            });
            inGroup.push_back(sample.id);
            // With groups of 7, rounds 1 to 6 only collect ids; round 7 commits the group and
            // reports all seven.
            if (group && round % groupSize != 0)
                continue;
            if (group)
                group->commit();
            // The exchange empties the list for the next group while the loop runs over the old
            // content.
            for (const qint64 id : std::exchange(inGroup, {})) {
                if (::write(reportFd, &id, sizeof id) != sizeof id)
                    _exit(3);
            }
        }
    } catch (...) {
        _exit(2);
    }
}

} // namespace

TEST(StoreDurability, CommittedTransactionsSurviveSigkill)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/crash");
    constexpr int kGroupSize = 7;
    // Runs 0 and 1 sync in the usual way, run 2 defers the meta sync, and run 3 also writes in
    // groups. The first three share a folder, so each later one continues on a store that has
    // survived a kill.
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE(kill);
        const bool grouped = kill == 3;
        // The groups' store starts empty, so that it holds whole groups only.
        const QString at = grouped ? folder + QStringLiteral("-grouped") : folder;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // No store is open in the parent here, since the previous run's store ended with its loop
        // body; the child therefore inherits no open database.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // The last rounds as the first download writes: a process crash loses nothing
            // committed then either, and a write group is stored whole or not at all.
            runCrashChild(at, fds[1], /*deferMetaSync=*/kill >= 2, grouped ? kGroupSize : 0);
        }
        ::close(fds[1]);
        std::vector<qint64> committed;
        QElapsedTimer timer;
        timer.start();
        // Kill it after a varying number of commits, most likely inside a transaction.
        const std::size_t wanted = 20 + 15 * std::size_t(kill);
        while (committed.size() < wanted && timer.elapsed() < 10000) {
            qint64 id = 0;
            // A short read means that the child has ended and closed its side. The loop stops, and
            // the status check below reports the cause.
            if (::read(fds[0], &id, sizeof id) != sizeof id)
                break;
            committed.push_back(id);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Reports written before the kill are of committed transactions too.
        qint64 id = 0;
        // This ends only because the parent closed its own writing end and the child is gone; with
        // a writer left, the read would wait forever.
        while (::read(fds[0], &id, sizeof id) == sizeof id)
            committed.push_back(id);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own with " << WEXITSTATUS(status);
        ASSERT_FALSE(committed.empty());

        ObjectStore store(at, testModel());
        auto samples = store.box<Sample>();
        for (qint64 committedId : committed) {
            const auto sample = samples.get(committedId);
            ASSERT_TRUE(sample) << committedId;
            EXPECT_TRUE(sample->text.endsWith(QString::number(sample->number)));
        }
        // Every record passes verification, and each transaction is whole.
        const auto all = samples.getAll();
        // There may be more records than reports: a commit can finish just before the kill, and
        // earlier runs leave theirs in the shared folder.
        EXPECT_GE(all.size(), committed.size());
        EXPECT_EQ(store.box<Note>().count(), all.size());
        if (grouped) {
            EXPECT_EQ(all.size() % kGroupSize, 0u) << "only whole groups";
        }
    }
}

TEST(StoreDurability, DeferredMetaSyncKeepsEveryCommitAcrossAReopen)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/deferred");
    {
        // The inner scope closes the store before it is opened again below.
        ObjectStore store(folder, testModel());
        store.setMetaSyncDeferred(true);
        auto samples = store.box<Sample>();
        for (int i = 0; i < 3; ++i) {
            Sample sample;
            samples.put(sample);
        }
        // The way of syncing is the store's, not a transaction's.
        EXPECT_THROW(store.write([&] { store.setMetaSyncDeferred(false); }), StoreError);
        // Switches deferring off and on between commits, so the last sample follows a change of
        // mode. With the three before it, 4 must be found after the reopening.
        store.setMetaSyncDeferred(false);
        store.setMetaSyncDeferred(true);
        Sample last;
        samples.put(last);
    }
    ObjectStore store(folder, testModel());
    EXPECT_EQ(store.box<Sample>().count(), 4u);
}

TEST(StoreDurability, DamagedRecordOnDiskIsAStoreError)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/damaged");
    // Plain ASCII, so the text has the same bytes in the file and can be searched for there.
    const QByteArray marker("MARKER-0123456789");
    struct Case {
        const char *name;
        int offset;          // from the marker's first byte
        char value;
    };
    // Offset -2 lies in the length stored just before the text. Offset 3 replaces the K by 0xc3,
    // which opens a two-byte sequence that the following E cannot complete.
    const Case cases[] = {
        {"text length", -2, char(0x7f)},   // a length that runs past the record
        {"text bytes", 3, char(0xc3)},     // invalid UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case makes the ids start over, so the good sample is again id 1.
        QDir(folder).removeRecursively();
        ObjectId damagedId = 0;
        {
            ObjectStore store(folder, testModel());
            Sample good;
            good.text = QStringLiteral("fine");
            store.box<Sample>().put(good);
            Sample sample;
            sample.maybeText = QString::fromLatin1(marker);
            // The rank gives the damaged record an index entry, whose removal is checked at the
            // end.
            sample.rank = 4;
            damagedId = store.box<Sample>().put(sample);
        }
        QFile file(dataFile(folder));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        qsizetype at = bytes.indexOf(marker);
        ASSERT_GE(at, 0);
        // Changes each place where the marker occurs, since the file may hold more than one copy
        // and only the one in use counts.
        while (at >= 0) {
            bytes[at + c.offset] = c.value;
            at = bytes.indexOf(marker, at + 1);
        }
        file.seek(0);
        file.write(bytes);
        file.close();

        // The damage lies inside a record, so opening still succeeds and the error comes when that
        // record is read.
        ObjectStore store(folder, testModel());
        auto samples = store.box<Sample>();
        try {
            samples.get(damagedId);
            ADD_FAILURE() << "read a damaged record";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
        }
        // Reading all meets the damaged record and fails as a whole instead of leaving it out
        // silently.
        EXPECT_THROW(samples.getAll(), StoreError);
        EXPECT_THROW(samples.query(Sample_::maybeText.contains(QStringLiteral("x"), Qt::CaseInsensitive)).build().find(),
                     StoreError);
        // The rest stays readable, and the damaged record can be removed.
        EXPECT_EQ(samples.get(1)->text, QStringLiteral("fine"));
        EXPECT_TRUE(samples.remove(damagedId));
        EXPECT_EQ(samples.getAll().size(), 1u);
        // Removing must also clear the index, although the record's text can no longer be read.
        EXPECT_TRUE(samples.query(Sample_::rank.equals(4)).build().findIds().empty());
    }
}

TEST(StoreDurability, DamagedDatabaseFileIsRefusedWithAnError)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/garbage");
    QDir().mkpath(folder);
    QFile file(dataFile(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 KiB of one repeated byte, so the file has content but no valid database header.
    file.write(QByteArray(64 * 1024, char(0x5a)));
    file.close();
    EXPECT_THROW(ObjectStore(folder, testModel()), StoreError);
    // The refused open leaves the folder free for a later one.
    QDir(folder).removeRecursively();
    EXPECT_NO_THROW(ObjectStore(folder, testModel()));
}

TEST(StoreDurability, MapGrowsFarBeyondItsFirstSize)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/growth");
    StoreOptions options;
    // A small start: the texts alone come to 2200 times 2000 bytes, over 4 MB against 128 KiB.
    options.mapSize = 128 * 1024;
    options.syncEveryCommit = false;
    const QString big(2000, QLatin1Char('g'));
    {
        ObjectStore store(folder, testModel(), options);
        auto samples = store.box<Sample>();
        // One by one, in one put of many, and in an explicit transaction.
        for (int i = 0; i < 200; ++i) {
            Sample sample;
            sample.text = big;
            samples.put(sample);
        }
        std::vector<Sample> many(1000);
        for (auto &sample : many)
            sample.text = big;
        samples.putMany(many);
        // The 200 single puts used ids 1 to 200, so the batch must end at 1200; growing the map on
        // the way may not skip or repeat ids.
        EXPECT_EQ(many.back().id, 1200);
        store.write([&] {
            for (int i = 0; i < 1000; ++i) {
                Sample sample;
                sample.text = big;
                samples.put(sample);
            }
        });
        // 40 times 128 KiB is 5 MiB.
        EXPECT_GT(store.mapSize(), 40 * options.mapSize);
    }
    // The options still ask for 128 KiB although the file is now far larger; the open must cope
    // with that and find everything.
    ObjectStore store(folder, testModel(), options);
    EXPECT_EQ(store.box<Sample>().count(), 2200u);
    EXPECT_EQ(store.box<Sample>().get(2200)->text, big);
}

TEST(StoreDurability, FullMapAtItsLimitFailsCleanly)
{
    const QString folder = applicationSupportFolder() + QStringLiteral("/limit");
    StoreOptions options;
    options.mapSize = 256 * 1024;
    options.maxMapSize = 1024 * 1024;
    options.syncEveryCommit = false;
    ObjectStore store(folder, testModel(), options);
    auto samples = store.box<Sample>();
    Sample first;
    samples.put(first);
    // 2000 texts of 1000 bytes need about 2 MB, twice what the limit of 1 MiB allows, so growing
    // cannot save this batch.
    std::vector<Sample> many(2000);
    for (auto &sample : many)
        sample.text = QString(1000, QLatin1Char('x'));
    try {
        samples.putMany(many);
        FAIL() << "a full database took everything";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::full);
    }
    // The batch is undone as a whole: only the first sample remains, the objects lose their ids,
    // and the next put gets 2 as if the batch had not been tried.
    EXPECT_EQ(samples.count(), 1u);
    EXPECT_EQ(many.front().id, 0);
    Sample after;
    EXPECT_EQ(samples.put(after), 2);
}

} // namespace dv::test
