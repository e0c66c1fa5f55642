/*
 * Adds up the files of many districts over successive ranges of file ids. The constructor fixes
 * the order of the districts, each countSlice call adds one range to the totals, and count looks a
 * total up by server id. Totals are partial until countSlice has returned false.
 */
#include "services/files/DistrictFileTally.h"

#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

DistrictFileTally::DistrictFileTally(LocalStore &hub, const std::vector<District> &districts, quint64 filesPerSlice)
    : m_hub(hub), m_filesPerSlice(std::max<quint64>(filesPerSlice, 1))
{
    // A district without a server id still takes a place, with the empty text.
    for (const District &district : districts)
        m_ids.append(district.serverId.value_or(QString()));
    m_counts.assign(std::size_t(m_ids.size()), 0);
    m_finished = m_ids.isEmpty();
}

bool DistrictFileTally::countSlice()
{
    if (m_finished)
        return false;
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    const std::vector<FilterCriterion> criteria{FilterCriterion::make(u"ignore_delete"_s, u"true"_s)};
    // Both ends belong to the slice: with 2048 files per slice the first reads ids 1 to 2048 and
    // the next starts at 2049.
    const ObjectId last = m_next + ObjectId(m_filesPerSlice) - 1;
    const std::vector<quint64> counts = files->countFilesOfDistricts(criteria, m_ids, m_next, last);
    // The counts come in the order of m_ids, so equal positions belong to the same district.
    for (std::size_t i = 0; i < counts.size(); ++i)
        m_counts[i] += counts[i];
    m_next = last + 1;
    // The end is judged by whether a later file exists, not by an empty slice, so a gap in the ids
    // does not stop the count early.
    m_finished = !files->hasFileAfter(last);
    return !m_finished;
}

qint64 DistrictFileTally::count(const District &district) const
{
    const qsizetype at = m_ids.indexOf(district.serverId.value_or(QString()));
    return at < 0 ? 0 : qint64(m_counts[std::size_t(at)]);
}

} // namespace dv
