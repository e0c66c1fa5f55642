#pragma once

#include <QtCore/QString>

namespace dv {

// The app lock's code is kept only as a salted one-way hash (Argon2id through libsodium):
// one text that holds the parameters, a random salt and the hash. Both calls take tens of
// milliseconds on purpose, so callers run them on a worker thread. Neither logs anything.
namespace LockCodeHash {

// A new hash of the code, with a new salt: two hashes of one code differ. Throws when
// libsodium cannot give one (out of memory).
QString hash(const QString &code);
// Whether the code is the one the stored hash was made from; false for an empty or
// damaged hash.
bool matches(const QString &code, const QString &storedHash);

} // namespace LockCodeHash

} // namespace dv
