#pragma once

#include <QtCore/QString>

#include <utility>

namespace dv {

// An account's access and refresh tokens as one value: the server hands them out
// together and a renewal replaces both. Empty texts when nobody is signed in.
//
// It has constructors on purpose: g++ 12 destroys the members of an aggregate temporary
// built inside a co_await expression twice, and pairs are built in such places.
struct TokenPair {
    TokenPair() = default;
    TokenPair(QString access, QString refresh)
        : accessToken(std::move(access))
        , refreshToken(std::move(refresh))
    {
    }

    bool operator==(const TokenPair &) const = default;

    QString accessToken;
    QString refreshToken;
};

} // namespace dv
