#include "LockCodeHash.h"

#include <sodium.h>

#include <stdexcept>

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

} // namespace dv::LockCodeHash
