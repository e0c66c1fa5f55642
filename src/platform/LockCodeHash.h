#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>

namespace dv {

// The app lock's code is kept only as a salted one-way hash (Argon2id through libsodium):
// one text that holds the parameters, a random salt and the hash. Both calls take a
// couple of hundred milliseconds on purpose: the interface runs the background ones.
// None logs anything.
namespace LockCodeHash {

// A new hash of the code, with a new salt: two hashes of one code differ. Throws when
// libsodium cannot give one (out of memory).
QString hash(const QString &code);
// Whether the code is the one the stored hash was made from; false for an empty or
// damaged hash.
bool matches(const QString &code, const QString &storedHash);

// The same two on the hash's own worker threads, which yield the processor to the
// interface thread: on a busy machine the check takes a little longer rather than the
// interface missing frames. No exception: a hash that cannot be made is an empty text.
// Each job holds copies of its texts, so a caller may go before its answer; the threads
// are the process's, waited for at its exit.
QFuture<QString> hashInBackground(const QString &code);
QFuture<bool> matchesInBackground(const QString &code, const QString &storedHash);

} // namespace LockCodeHash

} // namespace dv
