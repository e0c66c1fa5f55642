#include "repositories/FileLocalSource.h"

#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"

namespace dv {

FileRepository &FileLocalSource::files() const
{
    return *ServiceLocator::get<FileRepository>(m_hub);
}

std::optional<File> FileLocalSource::findFileByCodeText(const QString &text) const
{
    return files().findFileByCodeText(text);
}

std::optional<File> FileLocalSource::findByServerId(const QString &serverId) const
{
    return files().findByServerId(serverId);
}

quint64 FileLocalSource::countFilesMatching(const std::vector<FilterCriterion> &criteria,
                                            std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                                            bool unseenOnly) const
{
    return files().countFiles(criteria, propertyType, tradeType, unseenOnly);
}

qint64 FileLocalSource::matchCount(File &file) const
{
    return files().countMatchingRequests(file);
}

} // namespace dv
