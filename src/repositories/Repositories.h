#pragma once

#include "store/LocalStore.h"

namespace dv {

// The 15 repositories of a store hub, in the order the service locator searches them:
// contacts, districts, files, file notes, users, hashtags, form cards, notes, binders,
// wardrobes, settings, cities, tasks, wallpapers, binder positions. Give it to the hub:
// LocalStore hub(makeRepositories);
LocalStore::Repositories makeRepositories(LocalStore &hub);

} // namespace dv
