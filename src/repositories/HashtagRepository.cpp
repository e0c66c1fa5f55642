/*
 * Looks up, stores and removes hashtags by server id. An upsert reads and checks the record first,
 * then in one write transaction renames the tag inside the files through m_names and puts the row.
 */
#include "repositories/HashtagRepository.h"

#include "repositories/FileNameCopies.h"
#include "server/JsonFields.h"

namespace dv {

std::optional<Hashtag> HashtagRepository::findByServerId(const std::optional<QString> &serverId) const
{
    if (!serverId)
        return std::nullopt;
    return box<Hashtag>().query(Hashtag_::serverId.equals(*serverId)).build().findFirst();
}

Hashtag HashtagRepository::upsertFromJson(const boost::json::object &record)
{
    const QString serverId = jsonString(record, "_id");
    const auto title = jsonStringOrNull(record, "title");
    // Checked ahead of the transaction, so a refused title changes neither the files nor the row.
    if (title && !fitsNameCopies(*title))
        throw JsonTypeError("a hashtag title holds the files' name separator");
    return inWriteTransaction([&] {
        auto stored = findByServerId(serverId);
        if (stored)
            m_names->renameHashtag(serverId, stored->title.value_or(QString()), title.value_or(QString()));
        // Starting from the stored row keeps its local id, so put replaces that row instead of
        // adding a second one.
        Hashtag hashtag = stored.value_or(Hashtag{});
        hashtag.serverId = serverId;
        const auto account = currentAccount();
        hashtag.user.setTargetId(account ? account->id : 0);
        hashtag.title = title;
        put(hashtag);
        return hashtag;
    });
}

bool HashtagRepository::removeByServerId(const QString &serverId)
{
    return box<Hashtag>().query(Hashtag_::serverId.equals(serverId)).build().remove() > 0;
}

} // namespace dv
