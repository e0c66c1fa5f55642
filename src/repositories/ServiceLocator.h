#pragma once

#include "store/LocalStore.h"

#include <memory>
#include <tuple>
#include <type_traits>

namespace dv {

class BinderPositionRepository;
class BinderRepository;
class CityRepository;
class ContactRepository;
class DistrictRepository;
class FileNoteRepository;
class FileRepository;
class FormCardRepository;
class HashtagRepository;
class NoteRepository;
class SettingsStore;
class ShelfRepository;
class TaskRepository;
class UserRepository;
class WallpaperRepository;

namespace detail {

using LocatedRepositories = std::tuple<
    std::shared_ptr<ContactRepository>, std::shared_ptr<DistrictRepository>, std::shared_ptr<FileRepository>,
    std::shared_ptr<FileNoteRepository>, std::shared_ptr<UserRepository>, std::shared_ptr<HashtagRepository>,
    std::shared_ptr<FormCardRepository>, std::shared_ptr<NoteRepository>, std::shared_ptr<BinderRepository>,
    std::shared_ptr<ShelfRepository>, std::shared_ptr<SettingsStore>, std::shared_ptr<CityRepository>,
    std::shared_ptr<TaskRepository>, std::shared_ptr<WallpaperRepository>, std::shared_ptr<BinderPositionRepository>>;

template <class T, class Set>
inline constexpr bool isLocated = false;
template <class T, class... Repositories>
inline constexpr bool isLocated<T, std::tuple<std::shared_ptr<Repositories>...>> =
    (std::is_same_v<T, Repositories> || ...);

} // namespace detail

// One of the 15 repository classes that a store hub holds.
template <class T>
concept LocatedRepository = detail::isLocated<T, detail::LocatedRepositories>;

// The 15 repositories of a store hub, made together at every open and reopen of its store,
// each given the repositories it works with. A repository is fetched by its class at the
// moment of use; a class outside the set does not compile:
//     const auto files = ServiceLocator::get<FileRepository>(hub);
// A repository fetched before a reopen keeps working: it reaches the store through the hub.
class ServiceLocator final : public RepositorySet {
public:
    explicit ServiceLocator(LocalStore &hub);

    // Raises StoreError (closed) before the hub's first open, and std::logic_error for a hub
    // made without makeRepositories.
    template <LocatedRepository T>
    static std::shared_ptr<T> get(const LocalStore &hub)
    {
        return std::get<std::shared_ptr<T>>(of(hub).m_repositories);
    }

private:
    static const ServiceLocator &of(const LocalStore &hub);

    detail::LocatedRepositories m_repositories;
};

// The hub's repository factory: LocalStore hub(makeRepositories);
std::shared_ptr<RepositorySet> makeRepositories(LocalStore &hub);

} // namespace dv
