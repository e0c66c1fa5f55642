#pragma once

#include "server/TokenPair.h"

#include <QtCore/QString>

#include <functional>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;
class UploadService;

// What the conversation pages' holders use of the session.
struct ChatServices {
    LocalStore &hub;
    ApiSession &api;
    UploadService *uploads = nullptr;
    // The signed-in account's pair at each call; those stored on its user when empty.
    std::function<TokenPair()> tokens;
    // The time of "seen", in milliseconds; the clock's by default.
    std::function<qint64()> nowMillis;

    static ChatServices of(SessionManager &session);
};

} // namespace dv
