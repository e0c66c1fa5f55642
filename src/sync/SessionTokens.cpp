/*
 * Flattens a user's optional tokens into a plain pair, looked up at once or through a callable
 * that repeats the lookup.
 */
#include "SessionTokens.h"

#include "store/LocalRepository.h"
#include "store/LocalStore.h"
#include "store/entities/User.h"

#include <exception>

namespace dv {

TokenPair tokenPairOf(const User &user)
{
    return TokenPair{user.accessToken.value_or(QString()), user.refreshToken.value_or(QString())};
}

TokenPair currentTokenPair(LocalStore &hub)
{
    try {
        if (const auto user = LocalRepository(hub).currentUser())
            return tokenPairOf(*user);
    } catch (const std::exception &) {
        // A closed store has nobody signed in.
    }
    // Reached with no user and after an exception alike, so callers cannot tell the two apart.
    return {};
}

UploadService::TokenSource currentTokenSource(LocalStore &hub)
{
    return [&hub] { return currentTokenPair(hub); };
}

} // namespace dv
