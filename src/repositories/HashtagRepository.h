#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Hashtag.h"

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The local repository of the account's hashtags.
class HashtagRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // None for no id, without reading the store.
    std::optional<Hashtag> findByServerId(const std::optional<QString> &serverId) const;
    // Creates or updates the hashtag of the record's _id for the current account; a stored
    // one is first renamed inside the files that carry it.
    Hashtag upsertFromJson(const boost::json::object &record);
    // Removes every hashtag of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
};

} // namespace dv
