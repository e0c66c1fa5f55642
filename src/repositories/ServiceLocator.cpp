#include "repositories/ServiceLocator.h"

#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNameCopies.h"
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

#include <stdexcept>

namespace dv {

ServiceLocator::ServiceLocator(LocalStore &hub)
{
    // Each is made after the ones it works with; none of them calls upward, so there is
    // no cycle: files over contacts, districts, hashtags and cities, which refresh the
    // names kept in files through FileNameCopies; binders over wardrobes over places.
    auto users = std::make_shared<UserRepository>(hub);
    auto names = std::make_shared<FileNameCopies>(hub);
    auto contacts = std::make_shared<ContactRepository>(hub, users, names);
    auto districts = std::make_shared<DistrictRepository>(hub, users, names);
    auto hashtags = std::make_shared<HashtagRepository>(hub, users, names);
    auto cities = std::make_shared<CityRepository>(hub, users);
    auto files = std::make_shared<FileRepository>(
        hub, users, FileRepository::Links{contacts, districts, hashtags, cities, std::move(names)});
    auto positions = std::make_shared<BinderPositionRepository>(hub, users);
    auto shelves = std::make_shared<ShelfRepository>(hub, users, positions);
    auto binders = std::make_shared<BinderRepository>(hub, users, shelves, positions);
    m_repositories = {
        std::move(contacts),
        std::move(districts),
        std::move(files),
        std::make_shared<FileNoteRepository>(hub, users),
        users,
        std::move(hashtags),
        std::make_shared<FormCardRepository>(hub),
        std::make_shared<NoteRepository>(hub, users),
        std::move(binders),
        std::move(shelves),
        std::make_shared<SettingsStore>(hub),
        std::move(cities),
        std::make_shared<TaskRepository>(hub, users),
        std::make_shared<WallpaperRepository>(hub),
        std::move(positions),
    };
}

const ServiceLocator &ServiceLocator::of(const LocalStore &hub)
{
    // makeRepositories is the one factory of hubs that hand out repositories.
    const auto *locator = dynamic_cast<const ServiceLocator *>(&hub.repositorySet());
    if (!locator)
        throw std::logic_error("the store hub's repositories were not made by makeRepositories");
    return *locator;
}

std::shared_ptr<RepositorySet> makeRepositories(LocalStore &hub) { return std::make_shared<ServiceLocator>(hub); }

} // namespace dv
