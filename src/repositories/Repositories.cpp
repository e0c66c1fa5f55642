/*
 * Builds the full set of repositories for one store hub. The user repository comes first because
 * most of the others take it, and they share that one instance, which is also handed out in the
 * set itself.
 */
#include "repositories/Repositories.h"

#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "repositories/UserRepository.h"
#include "repositories/WallpaperRepository.h"
#include "store/SettingsStore.h"

namespace dv {

LocalStore::Repositories makeRepositories(LocalStore &hub)
{
    auto users = std::make_shared<UserRepository>(hub);
    // The list is positional, so an entry's place is part of the result: adding or swapping one
    // changes the order in which lookups meet them. The form cards, settings and wallpapers take
    // the hub alone, with no tie to the user.
    return {
        std::make_shared<ContactRepository>(hub, users),
        std::make_shared<DistrictRepository>(hub, users),
        std::make_shared<FileRepository>(hub, users),
        std::make_shared<FileNoteRepository>(hub, users),
        users,
        std::make_shared<HashtagRepository>(hub, users),
        std::make_shared<FormCardRepository>(hub),
        std::make_shared<NoteRepository>(hub, users),
        std::make_shared<BinderRepository>(hub, users),
        std::make_shared<ShelfRepository>(hub, users),
        std::make_shared<SettingsStore>(hub),
        std::make_shared<CityRepository>(hub, users),
        std::make_shared<TaskRepository>(hub, users),
        std::make_shared<WallpaperRepository>(hub),
        std::make_shared<BinderPositionRepository>(hub, users),
    };
}

} // namespace dv
