/*
 * Drives LocalStore through clean ends, abnormal ends and damaged data files, and checks what the
 * next open makes of each. Most tests fill a store, let it close, then edit the data file or drop
 * the marker file by hand before a new LocalStore opens the same folder. The marker carries the
 * news from one run to the next: present at open, it calls for a full check; absent, the store
 * opens without one. Damage that is found ends in a set-aside folder and an empty store, which
 * recovery() tells of. The order of steps matters, since the file is edited only while no hub has
 * it open.
 */
#include "MessageLog.h"
#include "StoreFixture.h"
#include "TestHelpers.h"

#include "store/LocalStore.h"
#include "store/entities/Entities.h"

#include "platform/KnownFolders.h"
#include "platform/Preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace dv;
using namespace dv::test;

namespace {

Preferences &storedPrefs() { return Preferences::instance(); }

QString dataFile() { return localStoreFolder() + QStringLiteral("/data.mdb"); }

// A store with a current user and files whose texts fill pages of their own.
void fillStore()
{
    // The hub lives only as long as this function, so its destructor closes the store and removes
    // the marker. Callers can then edit the data file, and a later open sees a clean end unless
    // they call leaveMarker.
    LocalStore hub;
    hub.open();
    User user;
    user.fullName = QStringLiteral("مدیر");
    user.current = true;
    user.userType = UserType::user;
    hub.store().box<User>().put(user);
    // 5000 letters take more bytes than the 4096 of a page, so no text fits in a leaf beside its
    // key. damageAFilesLeaf depends on this to recognise the leaves of this box.
    std::vector<File> files(200);
    for (auto &file : files)
        file.description = QString(5000, QChar(0x0645));
    hub.store().box<File>().putMany(files);
}

// What a run that ended with the store open leaves behind.
void leaveMarker()
{
    QFile marker(localStoreMarker());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("1");
}

// Hands the whole file to change as bytes and writes back what it leaves, which may be shorter. A
// failed ASSERT returns from this helper alone, not from the test that called it; change has then
// perhaps not run.
void rewriteDataFile(const std::function<void(QByteArray &)> &change)
{
    QFile file(dataFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    change(bytes);
    ASSERT_TRUE(file.resize(0));
    // readAll left the position at the old end, and resize does not bring it back to the start.
    // Without the seek the bytes would land after a gap of zeros.
    file.seek(0);
    file.write(bytes);
}

QStringList setAsideFolders()
{
    // Gives bare folder names, so callers that need a path must put the application support folder
    // in front. The tests count on finding one entry for each recovery.
    return QDir(KnownFolders::applicationSupport()).entryList({QStringLiteral("obx-damaged-*")}, QDir::Dirs);
}

// Runs work in a child process and gives its exit code; -1 when it died.
int inChildProcess(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Stays 9 when work throws, so an unexpected exception differs from the codes work returns
        // itself. Catching it here also keeps the child from unwinding into its copy of the
        // running test.
        int code = 9;
        try {
            code = work();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit code counts only after a normal exit; a child ended by a signal gives -1, which no
    // exit code can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Damages a leaf of the files' database (of fillStore's store): small nodes, each naming
// the overflow pages of a record. False when no such leaf was found.
bool damageAFilesLeaf()
{
    bool damaged = false;
    rewriteDataFile([&damaged](QByteArray &bytes) {
        // Copies two bytes in the machine's own order; memcpy is used because the offset need not
        // be aligned for a quint16.
        const auto u16 = [&bytes](qsizetype at) {
            quint16 value;
            std::memcpy(&value, bytes.constData() + at, 2);
            return value;
        };
        // Starts at byte 8192, past the first two pages, and stops at the first leaf it damages,
        // so that one database alone is hurt.
        for (qsizetype page = 2 * 4096; page + 4096 <= bytes.size() && !damaged; page += 4096) {
            // The value at offset 12 ends the table of two-byte node offsets, which begins at 16.
            // A value of 64 gives (64 - 16) / 2 = 24 nodes; pages with fewer than 8 are passed
            // over.
            const int nodes = (u16(page + 12) - 16) / 2;
            if (u16(page + 10) != 0x02 || nodes < 8)
                continue;
            // One node of another shape rules the page out. This keeps the damage away from leaves
            // that hold their records inline, such as the user's.
            bool overflowNodes = true;
            for (int i = 0; i < nodes; ++i) {
                const qsizetype node = page + u16(page + 16 + 2 * i);
                overflowNodes = overflowNodes && u16(node + 4) == 0x01 && u16(node + 6) == 8;
            }
            if (!overflowNodes)
                continue;
            // Moves the second node's offset on by 512 bytes, so the entry points at bytes that
            // are not the start of its node. The page's header and the other entries stay as they
            // were, and the file keeps its size.
            const quint16 moved = quint16(u16(page + 16 + 2) + 0x200);
            std::memcpy(bytes.data() + page + 16 + 2, &moved, 2);
            damaged = true;
        }
    });
    return damaged;
}

} // namespace

class LocalStoreRecovery : public StoreFixture {};

TEST_F(LocalStoreRecovery, MarkerLastsWhileTheStoreIsOpen)
{
    {
        // Follows the marker through open, close, reopen and destruction: it exists exactly while
        // the store is open, and the destructor removes it as closeOrReopen(false) does.
        LocalStore hub;
        hub.open();
        EXPECT_TRUE(QFile::exists(localStoreMarker()));
        hub.closeOrReopen(false);
        EXPECT_FALSE(QFile::exists(localStoreMarker()));
        hub.closeOrReopen(true);
        EXPECT_TRUE(QFile::exists(localStoreMarker()));
        EXPECT_FALSE(hub.recovery());
    }
    EXPECT_FALSE(QFile::exists(localStoreMarker()));
}

TEST_F(LocalStoreRecovery, SoundStoreIsCheckedAfterAnAbnormalEndAndKept)
{
    fillStore();
    // fillStore ended cleanly, so without this marker the open would skip the check whose log line
    // is expected below.
    leaveMarker();
    // Made before the hub, so that it is already listening when open logs.
    MessageLog log;
    LocalStore hub;
    hub.open();
    EXPECT_TRUE(log.contains(QStringLiteral("its check took")));
    EXPECT_FALSE(hub.recovery());
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("مدیر"));
    EXPECT_EQ(hub.store().box<File>().count(), 200u);
    EXPECT_TRUE(setAsideFolders().isEmpty());
}

TEST_F(LocalStoreRecovery, DamagedStoreIsSetAsideAndTheHubStartsAsAfterAReset)
{
    struct Case {
        const char *name;
        bool abnormalEnd;
        std::function<void(QByteArray &)> damage;
    };
    const Case cases[] = {
        {"pages damaged in a run that crashed", true,
         [](QByteArray &bytes) {
             // Changes every seventh byte from 8192 on, which touches every later page but leaves
             // the first two whole. The value follows the position: byte 8192 becomes 0, byte 8199
             // becomes 7.
             for (qsizetype i = 2 * 4096; i < bytes.size(); i += 7)
                 bytes[i] = char(i & 0xff);
         }},
        {"file cut short after a clean end", false, [](QByteArray &bytes) { bytes.truncate(bytes.size() / 3); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case set aside; otherwise the count of one folder below would
        // fail in the second case.
        for (const QString &old : setAsideFolders())
            QDir(KnownFolders::applicationSupport() + QLatin1Char('/') + old).removeRecursively();
        fillStore();
        // Values unlike those expected after recovery, so the checks below prove a reset: 7, 8 and
        // 9 must each turn into -1, and night_mode must go back to false.
        storedPrefs().setInt(QStringLiteral("assets_version"), 7);
        storedPrefs().setInt(QStringLiteral("form_version"), 8);
        storedPrefs().setInt(QStringLiteral("wallpapers_version"), 9);
        storedPrefs().setBool(QStringLiteral("night_mode"), true);
        rewriteDataFile(c.damage);
        // Only the first case needs the marker to bring on the full check. The shortened file has
        // to be noticed by an open that follows a clean end.
        if (c.abnormalEnd)
            leaveMarker();

        MessageLog log;
        LocalStore hub;
        ASSERT_NO_THROW(hub.open());
        ASSERT_TRUE(hub.recovery());
        EXPECT_FALSE(hub.recovery()->reason.isEmpty());
        // Kept for a look, under a name of its own.
        EXPECT_EQ(setAsideFolders().size(), 1);
        EXPECT_TRUE(QFile::exists(hub.recovery()->setAsideFolder + QStringLiteral("/data.mdb")));
        EXPECT_TRUE(log.contains(QStringLiteral("✅ ObjectBox store initialized")));
        EXPECT_EQ(hub.store().box<File>().count(), 0u);
        EXPECT_EQ(hub.currentUser(), std::nullopt);
        EXPECT_EQ(storedPrefs().getInt(QStringLiteral("db_version")), 4);
        EXPECT_EQ(storedPrefs().getInt(QStringLiteral("assets_version")), -1);
        EXPECT_EQ(storedPrefs().getInt(QStringLiteral("form_version")), -1);
        EXPECT_EQ(storedPrefs().getInt(QStringLiteral("wallpapers_version")), -1);
        EXPECT_EQ(storedPrefs().getBool(QStringLiteral("night_mode")), false);
        // The fresh store is usable and opens cleanly next time.
        File fresh;
        hub.store().box<File>().put(fresh);
        // Closing cleanly removes the marker, so the next hub opens the fresh store as after any
        // normal run and must find the one file put above.
        hub.closeOrReopen(false);
        LocalStore next;
        next.open();
        EXPECT_FALSE(next.recovery());
        EXPECT_EQ(next.store().box<File>().count(), 1u);
    }
}

// A store that closed cleanly and opens without a check, but holds a damaged page: reading
// it fails with StoreError, the handler hears of it, and the next start checks the folder in
// full and sets it aside.
TEST_F(LocalStoreRecovery, DamageMetInUseIsCheckedInFullAtTheNextStart)
{
    fillStore();
    // With a marker left over, the open would check the store and set it aside before any box
    // could be read.
    ASSERT_FALSE(QFile::exists(localStoreMarker()));
    ASSERT_TRUE(damageAFilesLeaf());
    {
        LocalStore hub;
        QStringList told;
        hub.setDamageHandler([&told](const QString &reason) { told.append(reason); });
        hub.open();
        EXPECT_FALSE(hub.recovery()) << "a clean end: opened without the check";
        int failures = 0;
        // Takes a box of any type and counts only StoreError; another exception escapes and fails
        // the test.
        const auto readBox = [&](auto box) {
            try {
                box.getAll();
            } catch (const StoreError &error) {
                EXPECT_EQ(error.kind(), StoreError::Kind::corruptRecord);
                ++failures;
            }
        };
        ObjectStore &store = hub.store();
        readBox(store.box<User>());
        readBox(store.box<File>());
        readBox(store.box<FileInfo>());
        readBox(store.box<FileMeter>());
        readBox(store.box<Contact>());
        readBox(store.box<Hashtag>());
        readBox(store.box<District>());
        readBox(store.box<Dravonel>());
        readBox(store.box<Shelves>());
        readBox(store.box<Note>());
        readBox(store.box<Task>());
        readBox(store.box<Settings>());
        // Twelve boxes are read and one fails, so the damage stays within one database and the
        // handler is told once.
        EXPECT_EQ(failures, 1) << "only the files' database is damaged";
        EXPECT_EQ(told.size(), 1);
        EXPECT_NO_THROW(store.box<User>().count()) << "the others read on";
    }
    // The hub has been destroyed by now, which normally removes the marker. Damage met in use
    // overrides that, and this is what makes the next open run its check.
    EXPECT_TRUE(QFile::exists(localStoreMarker())) << "kept for the next start";
    LocalStore next;
    next.open();
    ASSERT_TRUE(next.recovery());
    EXPECT_EQ(setAsideFolders().size(), 1);
    EXPECT_TRUE(QFile::exists(next.recovery()->setAsideFolder + QStringLiteral("/data.mdb")));
    EXPECT_EQ(next.store().box<File>().count(), 0u);
}

// Damage met by another thread that uses the hub's store (the channel's unpublishing does)
// is told on the hub's thread, through its event loop, and still keeps the marker.
TEST_F(LocalStoreRecovery, DamageMetOnAWorkerIsToldOnTheHubsThread)
{
    fillStore();
    ASSERT_TRUE(damageAFilesLeaf());
    LocalStore hub;
    std::vector<std::thread::id> toldOn;
    hub.setDamageHandler([&toldOn](const QString &) { toldOn.push_back(std::this_thread::get_id()); });
    hub.open();
    // The box is fetched on the hub's thread and moved into the worker's closure, so the worker
    // never touches the hub itself.
    std::thread worker([files = hub.store().box<File>()] {
        try {
            files.getAll();
        } catch (const StoreError &) {
        }
    });
    worker.join();
    // The worker has finished, but this thread has not run its event loop since, so the news is
    // still waiting there.
    EXPECT_TRUE(toldOn.empty()) << "not on the worker";
    // Runs the event loop until the handler has been called, or gives up after kPatience.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toldOn.empty(); }, kPatience));
    EXPECT_EQ(toldOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    hub.closeOrReopen(false);
    EXPECT_TRUE(QFile::exists(localStoreMarker()));
}

// Damage met in use can be set aside at once, as an open does: an empty store, told of.
TEST_F(LocalStoreRecovery, SetAsideNowGoesOnWithAnEmptyStore)
{
    fillStore();
    LocalStore hub;
    hub.open();
    ASSERT_TRUE(hub.currentUser());
    // Kept to show that setting the store aside starts another session: the number must differ
    // afterwards, since the current user is gone too.
    const quint64 generation = hub.sessionGeneration();
    hub.setAsideNow(QStringLiteral("a damaged page"));
    ASSERT_TRUE(hub.recovery());
    EXPECT_EQ(hub.recovery()->reason, QStringLiteral("a damaged page"));
    EXPECT_EQ(setAsideFolders().size(), 1);
    EXPECT_EQ(hub.store().box<File>().count(), 0u);
    EXPECT_FALSE(hub.currentUser());
    EXPECT_NE(hub.sessionGeneration(), generation);
    // A clean close after setAsideNow must leave no marker, so the next open reports no recovery.
    hub.closeOrReopen(false);
    LocalStore next;
    next.open();
    EXPECT_FALSE(next.recovery());
}

TEST_F(LocalStoreRecovery, SecondProgramOnTheSameFolderIsRefusedWithAPersianMessage)
{
    // Exit codes: 0 when the store opened, 1 when it was refused with the expected kind and
    // message, 2 for any other StoreError. The inner hub is destroyed before the child exits.
    const auto openInAnotherProgram = [] {
        return inChildProcess([] {
            try {
                LocalStore other;
                other.open();
                return 0;
            } catch (const StoreError &error) {
                return error.kind() == StoreError::Kind::alreadyOpen && error.message() == storeInUseMessage() ? 1 : 2;
            }
        });
    };
    {
        LocalStore hub;
        hub.open();
        EXPECT_EQ(openInAnotherProgram(), 1);
        // Also while the first download has the first hub closed.
        hub.closeOrReopen(false);
        // closeOrReopen(false) closes the store but the hub keeps its hold on the folder; another
        // program could otherwise slip in before the reopen.
        EXPECT_EQ(openInAnotherProgram(), 1);
        hub.closeOrReopen(true);
        EXPECT_TRUE(hub.isOpen());
    }
    // Destroying the hub gives the folder up, so now the other program opens it.
    EXPECT_EQ(openInAnotherProgram(), 0);
}
