#pragma once

#include "files/list/ShelfLocalSource.h"
#include "files/list/ShelfViewModel.h"

#include <vector>

namespace dv {

class ApiSession;

// The wardrobe facade of the screens, over the session's API client and the store.
class ShelfService {
public:
    ShelfService(ApiSession &session, LocalStore &hub) : m_session(session), m_local(hub) {}

    // The wardrobes the signed-in user may see, by position, each with its visible binders
    // and, after them, the phone-book entry and the add-binder slot where the user's
    // rights offer them. None with nobody signed in.
    std::vector<ShelfViewModel> loadShelvesWithBinders() const;
    // The binders of those wardrobes, each once (the first place it has), without the
    // pseudo entries: what the file lists of an ordinary agent are limited to.
    std::vector<BinderViewModel> visibleBinders() const;

    ApiSession &session() const { return m_session; }

private:
    ApiSession &m_session;
    ShelfLocalSource m_local;
};

} // namespace dv
