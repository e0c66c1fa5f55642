/*
 * Seals and unseals short texts with libsodium's secretbox under one key. seal() lays nonce,
 * authentication tag and ciphertext in one buffer and writes it as unpadded URL-safe Base64 behind
 * a format prefix; unseal() undoes these steps in reverse and returns nothing as soon as one
 * fails. The constructor initialises the library, so both can rely on it.
 */
#include "TokenSealer.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace dv {

namespace {

// Marks the format, so that a later change of cipher can still read old rows.
constexpr char kPrefix[] = "s1.";
constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

void ensureSodium()
{
    // Runs once per process, also with several threads. sodium_init() returns 1 when the library
    // was already initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

static_assert(TokenSealer::kKeySize == crypto_secretbox_KEYBYTES);

TokenSealer::TokenSealer(const QByteArray &key)
{
    ensureSodium();
    if (key.size() != kKeySize)
        throw std::invalid_argument("token key has the wrong size");
    std::memcpy(m_key, key.constData(), kKeySize);
}

// Unlike a plain memset on a dying object, sodium_memzero is not optimised away.
TokenSealer::~TokenSealer() { sodium_memzero(m_key, sizeof m_key); }

QByteArray TokenSealer::newKey()
{
    ensureSodium();
    QByteArray key(kKeySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

QString TokenSealer::seal(const QString &plain) const
{
    const QByteArray message = plain.toUtf8();
    // The sizes are 24 bytes of nonce, 16 of tag and the UTF-8 text: 10 bytes of text make a box
    // of 50, which is 67 characters of Base64 after the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A nonce must not repeat under one key, so each call draws a new one. Sealing the same text
    // twice thus gives different results, and sealed texts cannot be compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, m_key);
    return QLatin1String(kPrefix) + QString::fromLatin1(box.toBase64(kEncoding));
}

std::optional<QString> TokenSealer::unseal(const QString &sealed) const
{
    const QLatin1String prefix(kPrefix);
    if (!sealed.startsWith(prefix))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(sealed.mid(prefix.size()).toLatin1(),
                                                  kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &box = *decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A box of exactly 40 bytes is a sealed empty text and passes; a shorter one would give the
    // message a negative size.
    if (box.size() < overhead)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    QByteArray message(box.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, m_key)
        != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace dv
