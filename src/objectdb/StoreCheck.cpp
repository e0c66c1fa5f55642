/*
 * Reads a whole LMDB store without writing to it and raises StoreError at the first damage it
 * meets, either in the calling process or in a forked child. The layout of a tree's pages is
 * tested before LMDB walks that tree, then every key and value is read, and the records of known
 * entities are decoded as well. The child sends its message through a pipe and its verdict as its
 * exit code, so a crash on damaged data ends the child and leaves the parent with a result to
 * return.
 */
#include "objectdb/StoreCheck.h"

#include "objectdb/PageCheck.h"
#include "objectdb/RecordCodec.h"
#include "objectdb/RecordView.h"
#include "objectdb/StoreFile.h"

#include <lmdb.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dv {

namespace {

[[noreturn]] void damaged(const QString &what)
{
    throw StoreError(StoreError::Kind::corruptRecord, QStringLiteral("the store is damaged: %1").arg(what));
}

// Sorts LMDB's codes in two: those that tell of bad content become corruptRecord, the others, such
// as a refused open, become io. MDB_NOTFOUND would count as io too, so walk filters it out first.
void checkRc(int rc, const char *what)
{
    if (rc == MDB_SUCCESS)
        return;
    const QString text = QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(mdb_strerror(rc)));
    // The last two codes usually mean a wrong call, but the names opened here come from the store
    // itself, so they count as damage.
    if (rc == MDB_CORRUPTED || rc == MDB_INVALID || rc == MDB_PAGE_NOTFOUND || rc == MDB_VERSION_MISMATCH
        || rc == MDB_BAD_VALSIZE || rc == MDB_INCOMPATIBLE)
        damaged(text);
    throw StoreError(StoreError::Kind::io, QStringLiteral("the store cannot be checked: %1").arg(text));
}

// The data file mapped for reading, for the check of its pages.
struct MappedFile {
    // Stays null, with size 0, when the file cannot be opened, is empty or cannot be mapped; the
    // constructor does not throw.
    const char *bytes = nullptr;
    std::size_t size = 0;
    explicit MappedFile(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0) {
            void *map = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                bytes = static_cast<const char *>(map);
                size = std::size_t(info.st_size);
            }
        }
        // The mapping outlives the descriptor, so it can be closed at once.
        if (fd >= 0)
            ::close(fd);
    }
    ~MappedFile()
    {
        if (bytes)
            ::munmap(const_cast<char *>(bytes), size);
    }
    // A copy would unmap the same range twice.
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
};

// Ends what LMDB needs ended, whichever way the check leaves.
struct Environment {
    MDB_env *env = nullptr;
    MDB_txn *txn = nullptr;
    ~Environment()
    {
        // LMDB wants transactions ended before their environment closes. Both pointers are null
        // until set, so a throw halfway through the setup ends just what exists.
        if (txn)
            mdb_txn_abort(txn);
        if (env)
            mdb_env_close(env);
    }
};

// The size of each value a database of the object database holds, by the first letter of
// its name; 0 for any size.
std::size_t valueSizeOf(char kind)
{
    switch (kind) {
    case 'i':
    case 'o':
    case 'R': return 8;
    case 'r': return 16;
    default: return 0;
    }
}

// Walks one database to its end, reading every key and value; returns the number of entries.
template <class Visit>
quint64 walk(MDB_txn *txn, MDB_dbi dbi, Visit &&visit)
{
    MDB_cursor *cursor = nullptr;
    checkRc(mdb_cursor_open(txn, dbi, &cursor), "open a cursor");
    // visit may throw, and LMDB does not close the cursors of a read-only transaction itself.
    struct Close {
        MDB_cursor *cursor;
        ~Close() { mdb_cursor_close(cursor); }
    } close{cursor};
    // Both point into LMDB's map, so a visitor copies what it keeps beyond the transaction.
    MDB_val key;
    MDB_val value;
    quint64 entries = 0;
    int rc = mdb_cursor_get(cursor, &key, &value, MDB_FIRST);
    while (rc == MDB_SUCCESS) {
        visit(key, value);
        ++entries;
        rc = mdb_cursor_get(cursor, &key, &value, MDB_NEXT);
    }
    // MDB_NOTFOUND is the normal end, reached at once in an empty database, which gives 0.
    if (rc != MDB_NOTFOUND)
        checkRc(rc, "walk a database");
    return entries;
}

quint64 byteSum(const MDB_val &value)
{
    // Touches every byte, so that a page past the end of the file shows here.
    const auto *bytes = static_cast<const unsigned char *>(value.mv_data);
    // The reads are what matters; the sum gives them a use and may wrap around.
    quint64 sum = 0;
    for (std::size_t i = 0; i < value.mv_size; ++i)
        sum += bytes[i];
    return sum;
}

// The child's end of the pipe, for its handler of fatal signals.
int g_reportFd = -1;

// Damage that LMDB follows blindly ends the child here, quietly: no core dump or crash
// report for a store that is set aside anyway. Only async-signal-safe calls.
extern "C" void endOnFatalSignal(int)
{
    static const char text[] = "the check met damage that would have crashed the program";
    // The result is ignored: without the text, exit code 3 still tells the parent that the check
    // failed.
    if (::write(g_reportFd, text, sizeof text - 1) < 0) {
    }
    ::_exit(3);
}

} // namespace

void verifyStoreFolder(const QString &folder, const ModelDefinition &model)
{
    const QString dataFile = folder + QStringLiteral("/data.mdb");
    // A store with nothing written yet passes; LMDB could not open it with MDB_RDONLY.
    if (!QFileInfo::exists(dataFile) || QFileInfo(dataFile).size() == 0)
        return;
    detail::checkDataFileLength(folder);

    // Finds the binding for a database named e:<id>; the pointers are borrowed from model.
    std::map<quint32, const EntityBindingBase *> entities;
    for (const auto &binding : model.bindings())
        entities[binding->entity().entity.id] = binding.get();

    Environment lmdb;
    checkRc(mdb_env_create(&lmdb.env), "create an environment");
    // Has to come before the open. Each database opened below keeps its slot until the environment
    // closes; beyond 4096 names, mdb_dbi_open fails and checkRc reports io, not damage.
    checkRc(mdb_env_set_maxdbs(lmdb.env, 4096), "set the number of databases");
    // Only reading, and no other process has the folder open: no lock file is needed.
    const QByteArray path = QFile::encodeName(folder);
    checkRc(mdb_env_open(lmdb.env, path.constData(), MDB_RDONLY | MDB_NOLOCK | MDB_NOTLS, 0600), "open the database");
    // This one transaction serves all the walks below, so they see a single snapshot.
    checkRc(mdb_txn_begin(lmdb.env, nullptr, MDB_RDONLY, &lmdb.txn), "begin a read transaction");

    // The pages' layout first, as the store checks it before LMDB walks them.
    const MappedFile mapped(dataFile);
    MDB_stat envStat;
    checkRc(mdb_env_stat(lmdb.env, &envStat), "read the page size");
    detail::PageFile pages;
    // Counts whole pages: 10000 bytes with pages of 4096 give 2. Without a mapping, pages stays
    // empty.
    if (mapped.bytes && envStat.ms_psize > 0)
        pages = detail::PageFile{mapped.bytes, mapped.size / envStat.ms_psize, envStat.ms_psize};
    if (const auto core = detail::coreTreesOf(pages, mdb_txn_id(lmdb.txn))) {
        detail::checkTreePages(pages, core->freePages, detail::TreeRole::records, QStringLiteral("the free-page list"));
        detail::checkTreePages(pages, core->main, detail::TreeRole::tableOfDatabases, QStringLiteral("the main database"));
    }

    quint64 touched = 0;
    // The free-page list: LMDB reads it at the first write.
    walk(lmdb.txn, 0, [&](const MDB_val &key, const MDB_val &value) { touched += byteSum(key) + byteSum(value); });

    // The unnamed database: its keys are the names of the others, its values their tree records.
    MDB_dbi main = 0;
    checkRc(mdb_dbi_open(lmdb.txn, nullptr, 0, &main), "open the main database");
    std::vector<std::string> names;
    std::vector<detail::StoredTree> trees;
    walk(lmdb.txn, main, [&](const MDB_val &key, const MDB_val &value) {
        names.emplace_back(static_cast<const char *>(key.mv_data), key.mv_size);
        // read gets a bare pointer, so the size must be right before it is called.
        if (value.mv_size != detail::StoredTree::kBytes)
            damaged(QStringLiteral("a database's record has the wrong size"));
        trees.push_back(detail::StoredTree::read(value.mv_data));
    });
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string &name = names[n];
        // mdb_dbi_open takes a C string and would stop at the zero, opening another name than the
        // one listed.
        if (name.find('\0') != std::string::npos)
            damaged(QStringLiteral("a database has an unreadable name"));
        detail::checkTreePages(pages, trees[n], detail::TreeRole::records,
                               QStringLiteral("the database ") + QString::fromStdString(name));
        MDB_dbi dbi = 0;
        checkRc(mdb_dbi_open(lmdb.txn, name.c_str(), 0, &dbi), "open a database");
        MDB_stat stat;
        checkRc(mdb_stat(lmdb.txn, dbi, &stat), "count a database");
        const QString label = QString::fromLatin1(name.data(), qsizetype(name.size()));
        const EntityBindingBase *binding = nullptr;
        if (name.size() > 2 && name[0] == 'e' && name[1] == ':') {
            // e:12 gives id 12; a tail that is no number, or an id the model lacks, leaves binding
            // null, and the entries are then read but not decoded.
            bool ok = false;
            const quint32 id = QByteArray::fromStdString(name.substr(2)).toUInt(&ok);
            const auto found = entities.find(id);
            if (ok && found != entities.end())
                binding = found->second;
        }
        // i:7 asks for values of 8 bytes and r:7 for 16, while e:7 or a name without the colon
        // accepts any size.
        const std::size_t valueSize = name.size() > 2 && name[1] == ':' ? valueSizeOf(name[0]) : 0;
        const quint64 entries = walk(lmdb.txn, dbi, [&](const MDB_val &key, const MDB_val &value) {
            touched += byteSum(key) + byteSum(value);
            if (valueSize != 0 && value.mv_size != valueSize)
                damaged(QStringLiteral("an entry of %1 has the wrong size").arg(label));
            if (!binding)
                return;
            if (key.mv_size != 8)
                damaged(QStringLiteral("a key of %1 has the wrong size").arg(label));
            // Decoding checks every text too, not only the layout.
            const auto object = binding->create();
            detail::decodeRecord(*binding, object.get(),
                                 QByteArrayView(static_cast<const char *>(value.mv_data), qsizetype(value.mv_size)),
                                 detail::StoreLink());
        });
        // The count comes from the tree's own record, so entries lost or gained on the walk show
        // here even when each one reads well.
        if (entries != stat.ms_entries)
            damaged(QStringLiteral("%1 holds %2 entries but counts %3").arg(label).arg(entries).arg(stat.ms_entries));
    }
    // The volatile store keeps the compiler from dropping the sum, and with it the reads.
    volatile quint64 sink = touched;
    (void)sink;
}

StoreCheckResult checkStoreInChildProcess(const QString &folder, const ModelDefinition &model, int timeoutMs)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return StoreCheckResult{false, QStringLiteral("the check could not start: no pipe")};
    // The environment is opened after the fork, in the child, because LMDB forbids carrying an
    // open one across.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return StoreCheckResult{false, QStringLiteral("the check could not start: no child process")};
    }
    if (child == 0) {
        ::close(fds[0]);
        // Set before the handlers are installed, since they write to it.
        g_reportFd = fds[1];
        struct sigaction action {};
        action.sa_handler = endOnFatalSignal;
        sigemptyset(&action.sa_mask);
        // SIGBUS comes from a mapped page past the end of the file, SIGABRT from a failed
        // assertion.
        for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            sigaction(signal, &action, nullptr);
        // 0 is a pass, 1 a StoreError, 2 another exception; endOnFatalSignal exits with 3.
        int code = 0;
        QByteArray message;
        // No exception may leave this branch, or the child would go on running the parent's code.
        try {
            verifyStoreFolder(folder, model);
        } catch (const StoreError &error) {
            code = 1;
            message = error.message().toUtf8();
        } catch (...) {
            code = 2;
            message = "the check failed";
        }
        qsizetype written = 0;
        // A pipe may take part of the message at a time. If writing fails the text is cut, but the
        // code still arrives.
        while (written < message.size()) {
            const ssize_t n = ::write(fds[1], message.constData() + written, std::size_t(message.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        // No destructors or exit handlers: they belong to the parent.
        ::_exit(code);
    }
    ::close(fds[1]);
    // The parent's writing end is closed by now; while it was open, read would not see the end of
    // the pipe.
    QByteArray message;
    char buffer[512];
    // The child closes its end when it ends; one that takes far longer than any store needs
    // is stuck, and a start must not wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool stuck = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fds[0], POLLIN, 0};
        // The deadline covers the whole exchange: with 5000 ms allowed and 1200 gone, poll waits
        // at most 3800. With none left, ready is 0, as after a timeout, and poll gets no negative
        // time, which would mean waiting without end.
        const int ready = left.count() > 0 ? ::poll(&wait, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            stuck = true;
            ::kill(child, SIGKILL);
            break;
        }
        // Also reached when poll reports just the hangup; read then returns 0 and the loop ends.
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            message.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child, killed or not. The pipe is drained first, so a long message cannot leave
    // the child blocked in write.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, which would show the parent's own SIGKILL. The seconds are rounded
    // down: 2500 ms reads as 2 s.
    if (stuck)
        return StoreCheckResult{false, QStringLiteral("the check did not end within %1 s").arg(timeoutMs / 1000)};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return StoreCheckResult{true, QString()};
    // The signals handled in the child end in exit code 3, so this is mostly for others, such as a
    // SIGKILL from outside.
    if (WIFSIGNALED(status)) {
        return StoreCheckResult{false, QStringLiteral("the check ended with signal %1 (%2)")
                                           .arg(WTERMSIG(status))
                                           .arg(QString::fromLatin1(strsignal(WTERMSIG(status))))};
    }
    return StoreCheckResult{false, message.isEmpty() ? QStringLiteral("the check failed") : QString::fromUtf8(message)};
}

} // namespace dv
