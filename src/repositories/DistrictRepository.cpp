/*
 * Stores districts and keeps the district names held inside files in step with them. Saving and
 * merging change the files through m_names first and the district row after, within one write
 * transaction, so neither is kept without the other. Search and removal by server id take no
 * account into consideration; the full listing and the search by title give nothing unless
 * somebody is signed in.
 */
#include "repositories/DistrictRepository.h"

#include "repositories/FileNameCopies.h"
#include "server/JsonFields.h"

namespace dv {

std::optional<District> DistrictRepository::findByServerId(const std::optional<QString> &serverId) const
{
    if (!serverId)
        return std::nullopt;
    return box<District>().query(District_::serverId.equals(*serverId)).build().findFirst();
}

std::vector<District> DistrictRepository::allOfAccount() const
{
    const auto account = currentAccount();
    if (!account)
        return {};
    return box<District>().query(District_::userId.equals(account->id)).build().find();
}

std::optional<District> DistrictRepository::findByTitle(const QString &title) const
{
    const auto account = currentAccount();
    if (!account)
        return std::nullopt;
    return box<District>()
        .query(District_::userId.equals(account->id) & District_::title.equals(title))
        .build()
        .findFirst();
}

District DistrictRepository::saveDistrictFromJson(const boost::json::object &record)
{
    const QString serverId = jsonString(record, "_id");
    const auto title = jsonStringOrNull(record, "title");
    // Checked before the transaction opens, so a refused title touches neither files nor rows. A
    // null title passes.
    if (title && !fitsNameCopies(*title))
        throw JsonTypeError("a district title holds the files' name separator");
    return inWriteTransaction([&] {
        auto stored = findByServerId(serverId);
        // The old title comes from the row as it was before this save; a null title on either side
        // is passed on as empty text.
        if (stored)
            m_names->renameDistrict(serverId, stored->title.value_or(QString()), title.value_or(QString()));
        District district = stored.value_or(District{});
        district.serverId = serverId;
        const auto account = currentAccount();
        district.user.setTargetId(account ? account->id : 0);
        district.title = title;
        put(district);
        return district;
    });
}

bool DistrictRepository::removeByServerId(const QString &serverId)
{
    return box<District>().query(District_::serverId.equals(serverId)).build().remove() > 0;
}

void DistrictRepository::applyDistrictMerge(const QString &sourceServerId, const QString &targetServerId)
{
    if (sourceServerId == targetServerId)
        return;
    inWriteTransaction([&] {
        const auto source = findByServerId(sourceServerId);
        const auto target = findByServerId(targetServerId);
        if (!source || !target)
            return;
        // The files move to the target while both rows still exist; the source row goes last.
        m_names->replaceDistrict(*source, *target);
        removeById<District>(source->id);
    });
}

} // namespace dv
