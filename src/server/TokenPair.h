#pragma once

#include <QtCore/QString>

namespace dv {

// An account's access and refresh tokens as one value: the server hands them out
// together and a renewal replaces both. Empty texts when nobody is signed in.
struct TokenPair {
    QString accessToken;
    QString refreshToken;

    bool operator==(const TokenPair &) const = default;
};

} // namespace dv
