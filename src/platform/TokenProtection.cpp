/*
 * Finds or makes the key that account tokens are sealed with, and holds the process-wide sealer
 * built from it. prepare() asks the system keychain first, moves a key file or a new key into it
 * when the entry is missing, and otherwise falls back on the key file. current() builds a sealer
 * from the file when none is installed, so prepare() has to finish before the first use if the
 * keychain's key is to count. Callers share ownership of the sealer, so one that is replaced lives
 * on until its last user lets go.
 */
#include "TokenProtection.h"

#include "KnownFolders.h"

#include <QCoro/QCoroSignal>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <mutex>

namespace dv {

namespace {

using namespace std::chrono_literals;

constexpr auto kKeychainTimeout = 5s;

std::mutex &sealerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TokenSealer> &installedSealer()
{
    static std::shared_ptr<const TokenSealer> sealer;
    return sealer;
}

QString keychainService() { return QStringLiteral("Dravonel"); }

// One entry per installation: two installations of one user keep separate keys.
QString keychainKeyName()
{
    // The entry name depends on the absolute folder path, shortened to the first 16 hex digits (8
    // bytes) of its SHA-256. A support folder that moves therefore looks for another entry.
    const QByteArray folder = QDir(KnownFolders::applicationSupport()).absolutePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("token-key/") + QString::fromLatin1(digest);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes the key to a neighbouring file and renames it, so that a half-written key never stands
// under the real name. A leftover ".new" has to go first because NewOnly refuses an existing file,
// and the old key file has to go before the rename because QFile::rename does not overwrite.
bool writeKeyFile(const QString &path, const QByteArray &key)
{
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile file(fresh);
    // Created owner-only from the first byte on, never widened afterwards.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    const bool written = file.write(key) == key.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(fresh);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(fresh, path);
}

std::optional<QByteArray> readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a key is asked for, so that a file that is too long shows itself: it
    // yields 33 bytes and is rejected, where reading 32 would accept its beginning.
    QByteArray key = file.read(TokenSealer::kKeySize + 1);
    if (key.size() != TokenSealer::kKeySize)
        return std::nullopt;
    // Qt may report the current user's rights next to the owner's, so both pairs are masked out. A
    // file with mode 0644 still has its group and other read bits left and is narrowed to the
    // owner.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    return key;
}

// With missing, the keychain has answered and prepare() tries to write to it; with unavailable, it
// goes straight to the key file. An entry of the wrong size counts as missing, so it gets written
// anew.
enum class KeychainAnswer { found, missing, unavailable };

struct KeychainRead {
    KeychainAnswer answer = KeychainAnswer::unavailable;
    QByteArray key;
};

QCoro::Task<KeychainRead> readKeychain()
{
    QPointer<QKeychain::ReadPasswordJob> job = new QKeychain::ReadPasswordJob(keychainService());
    // The job is still read after the wait, so it must not delete itself on finishing. The
    // QPointer turns null if something else destroys it meanwhile, hence the checks before each
    // later use.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(keychainKeyName());
    job->start();
    const auto done = co_await qCoro(job.data(), &QKeychain::Job::finished, kKeychainTimeout);
    KeychainRead result;
    if (job && done) {
        if (job->error() == QKeychain::NoError && job->binaryData().size() == TokenSealer::kKeySize) {
            result = {KeychainAnswer::found, job->binaryData()};
        } else if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            result.answer = KeychainAnswer::missing;
        } else {
            qInfo().noquote() << "token key: no keychain service:" << job->errorString();
        }
    } else {
        qInfo() << "token key: the keychain did not answer in time";
    }
    if (job)
        job->deleteLater();
    co_return result;
}

QCoro::Task<bool> writeKeychain(QByteArray key)
{
    QPointer<QKeychain::WritePasswordJob> job = new QKeychain::WritePasswordJob(keychainService());
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(keychainKeyName());
    job->setBinaryData(key);
    job->start();
    const auto done = co_await qCoro(job.data(), &QKeychain::Job::finished, kKeychainTimeout);
    const bool stored = job && done && job->error() == QKeychain::NoError;
    if (job)
        job->deleteLater();
    co_return stored;
}

} // namespace

QString TokenProtection::keyFilePath()
{
    return QDir(KnownFolders::applicationSupport()).filePath(QStringLiteral("token.key"));
}

QByteArray TokenProtection::keyFromFile()
{
    const QString path = keyFilePath();
    if (auto key = readKeyFile(path))
        return *key;
    if (QFile::exists(path))
        qWarning() << "token key: the key file is unusable; stored tokens will need a new sign-in";
    QByteArray key = TokenSealer::newKey();
    if (!writeKeyFile(path, key))
        qWarning() << "token key: could not write the key file; tokens stay readable for this run only";
    return key;
}

QCoro::Task<> TokenProtection::prepare()
{
    const KeychainRead read = co_await readKeychain();
    if (read.answer == KeychainAnswer::found) {
        install(std::make_shared<TokenSealer>(read.key));
        co_return;
    }
    if (read.answer == KeychainAnswer::missing) {
        // A key file left by a run without keychain keeps its tokens readable: move it in.
        const auto fileKey = readKeyFile(keyFilePath());
        const QByteArray key = fileKey.value_or(TokenSealer::newKey());
        if (co_await writeKeychain(key)) {
            // The file is removed only once the keychain has confirmed the write, so the key is
            // not lost when that write fails.
            if (fileKey)
                QFile::remove(keyFilePath());
            install(std::make_shared<TokenSealer>(key));
            co_return;
        }
    }
    // Reached when the keychain is unavailable or refused the write. A key made above for the
    // keychain is dropped then, and keyFromFile() reads or makes its own.
    install(std::make_shared<TokenSealer>(keyFromFile()));
}

std::shared_ptr<const TokenSealer> TokenProtection::current()
{
    // The lock stays held while the key file is read or made, so two threads that come first
    // together cannot each make a key.
    std::lock_guard lock(sealerMutex());
    auto &sealer = installedSealer();
    if (!sealer)
        sealer = std::make_shared<TokenSealer>(keyFromFile());
    return sealer;
}

void TokenProtection::install(std::shared_ptr<const TokenSealer> sealer)
{
    std::lock_guard lock(sealerMutex());
    installedSealer() = std::move(sealer);
}

void TokenProtection::uninstall() { install(nullptr); }

} // namespace dv
