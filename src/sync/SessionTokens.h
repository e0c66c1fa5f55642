#pragma once

#include "server/TokenPair.h"
#include "server/UploadService.h"

namespace dv {

class LocalStore;
struct User;

// A user's stored pair; an absent token is the empty text.
TokenPair tokenPairOf(const User &user);

// The signed-in account's pair as the hub's current user holds it; empty texts when
// nobody is signed in or the store is closed.
TokenPair currentTokenPair(LocalStore &hub);

// For UploadService: the pair read afresh at each upload. The hub must outlive it.
UploadService::TokenSource currentTokenSource(LocalStore &hub);

} // namespace dv
