#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Hashtag.h"

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

class FileNameCopies;

// The local repository of the account's hashtags.
class HashtagRepository : public UserLinkedRepository {
public:
    HashtagRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, std::shared_ptr<FileNameCopies> names)
        : UserLinkedRepository(hub, std::move(users)), m_names(std::move(names))
    {
    }

    // None for no id, without reading the store.
    std::optional<Hashtag> findByServerId(const std::optional<QString> &serverId) const;
    // Creates or updates the hashtag of the record's _id for the current account; a stored
    // one is first renamed inside the files that carry it. Raises JsonTypeError for a title
    // that cannot stand in the files' name copies (fitsNameCopies).
    Hashtag upsertFromJson(const boost::json::object &record);
    // Removes every hashtag of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);

private:
    std::shared_ptr<FileNameCopies> m_names;
};

} // namespace dv
