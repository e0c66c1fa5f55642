#pragma once

#include "server/TokenPair.h"

#include <QtCore/QString>

#include <functional>

namespace dv {

class ApiSession;
class LocalStore;
class PageEventRegistry;
class SessionManager;

// What the state holder of a page of the account's titled records (its districts, its
// hashtags) works with.
struct RecordPageServices {
    LocalStore &hub;
    ApiSession &api;
    PageEventRegistry &bus;
    // The signed-in account's tokens at each call; by default those stored on its user.
    std::function<TokenPair()> tokens;
    // The error toast; by default showToast.
    std::function<void(const QString &)> showError;

    static RecordPageServices of(SessionManager &session);
    // Fills the error toast when none was given.
    RecordPageServices &withDefaultToast();
};

} // namespace dv
