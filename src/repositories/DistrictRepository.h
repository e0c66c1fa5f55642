#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/District.h"

#include <boost/json/object.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

class FileNameCopies;

// The local repository of the account's districts.
class DistrictRepository : public UserLinkedRepository {
public:
    DistrictRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, std::shared_ptr<FileNameCopies> names)
        : UserLinkedRepository(hub, std::move(users)), m_names(std::move(names))
    {
    }

    // The district of that server id (exact, case-sensitive), or none; none for no id.
    std::optional<District> findByServerId(const std::optional<QString> &serverId) const;

    // Every district of the current account (an agent's are the agency's), in store
    // order; none with nobody signed in.
    std::vector<District> allOfAccount() const;
    // The current account's first district titled exactly so; another account's never.
    std::optional<District> findByTitle(const QString &title) const;

    // Creates or updates the district of the record's _id (with its title) for the current
    // account; a stored one is first renamed inside the files that lie in it. A title that
    // cannot stand in the files' name copies (fitsNameCopies) raises JsonTypeError and
    // stores nothing.
    District saveDistrictFromJson(const boost::json::object &record);
    // Removes every district of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
    // Two districts became one: every file in the source lies in the target instead, at
    // the same place of its lists, and the source is removed, in one write. Nothing
    // happens unless both are stored and differ: a district merged into itself would go
    // while its files still name it.
    void applyDistrictMerge(const QString &sourceServerId, const QString &targetServerId);

private:
    std::shared_ptr<FileNameCopies> m_names;
};

} // namespace dv
