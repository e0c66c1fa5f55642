#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace dv {

// Seals short secrets (the account tokens) with one symmetric key, by authenticated
// encryption, so that what lies on disk is neither readable nor silently alterable.
// The sealed form is plain ASCII text, fit for a String column.
class TokenSealer {
public:
    static constexpr int kKeySize = 32;

    // The key must hold kKeySize bytes; any other size throws std::invalid_argument.
    explicit TokenSealer(const QByteArray &key);
    ~TokenSealer();
    TokenSealer(const TokenSealer &) = delete;
    TokenSealer &operator=(const TokenSealer &) = delete;

    // A fresh random key.
    static QByteArray newKey();

    QString seal(const QString &plain) const;
    // The plain text, or nothing when the text was not sealed with this key or was altered.
    std::optional<QString> unseal(const QString &sealed) const;

private:
    unsigned char m_key[kKeySize];
};

} // namespace dv
