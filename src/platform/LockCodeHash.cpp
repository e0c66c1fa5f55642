#include "LockCodeHash.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace dv::LockCodeHash {

namespace {

// The interactive limits: one check ends well inside half a second on one core (see
// bench_lock_code), while a guess at a four-character code still costs as much.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// How far below the interface the hash's threads run (in nice steps, from the thread that
// made them): enough for the interface thread to win its wake-ups against them, not so far
// that other programs starve the check.
constexpr int kNiceness = 10;

QThreadPool &hashThreads()
{
    static QThreadPool pool;
    return pool;
}

// Lowers the calling thread's priority, once per thread, when it is one of the hash's own:
// a lowered nice value cannot be raised back without privileges, and a thread that waits
// for a result (result(), waitForFinished()) may run the work itself. (QThread's
// LowPriority changes nothing on Linux, where normal threads have one static priority.)
void yieldToInterface()
{
#if defined(Q_OS_LINUX)
    static thread_local bool lowered = false;
    if (lowered || !hashThreads().contains(QThread::currentThread()))
        return;
    // On Linux the nice value belongs to the thread, which started with its creator's.
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        lowered = setpriority(PRIO_PROCESS, thread, std::min(now + kNiceness, 19)) == 0;
#endif
}

} // namespace

QString hash(const QString &code)
{
    ensureSodium();
    QByteArray bytes = code.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int failed = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                         kOpsLimit, kMemLimit);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (failed != 0)
        throw std::runtime_error("the lock code could not be hashed");
    return QString::fromLatin1(out);
}

bool matches(const QString &code, const QString &storedHash)
{
    ensureSodium();
    const QByteArray stored = storedHash.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    QByteArray bytes = code.toUtf8();
    const bool same = crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                               static_cast<unsigned long long>(bytes.size()))
        == 0;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return same;
}

QFuture<QString> hashInBackground(const QString &code)
{
    return QtConcurrent::run(&hashThreads(), [code]() -> QString {
        yieldToInterface();
        try {
            return hash(code);
        } catch (const std::exception &) {
            return QString();
        }
    });
}

QFuture<bool> matchesInBackground(const QString &code, const QString &storedHash)
{
    return QtConcurrent::run(&hashThreads(), [code, storedHash] {
        yieldToInterface();
        try {
            return matches(code, storedHash);
        } catch (const std::exception &) {
            return false;
        }
    });
}

} // namespace dv::LockCodeHash
