#pragma once

#include "repositories/FilterCriterion.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace dv {

class FileRepository;

// The files' side of the local store for the files facade of the screens. It fetches the
// file repository from the hub at each use, so it keeps working across a reopening of the
// store, and passes every call on unchanged: no caching, and a repository's error reaches
// the caller as it is.
class FileLocalSource {
public:
    explicit FileLocalSource(LocalStore &hub) : m_hub(hub) {}

    // The file of the code typed as text; a text that is not a decimal integer looks up -1.
    std::optional<File> findFileByCodeText(const QString &text) const;
    std::optional<File> findByServerId(const QString &serverId) const;
    // The number of stored files the criteria select, with the visibility rules of the
    // signed-in user; with unseenOnly, only those the current user has not seen.
    quint64 countFilesMatching(const std::vector<FilterCriterion> &criteria,
                               std::optional<qint64> tradeType = std::nullopt,
                               std::optional<qint64> propertyType = std::nullopt, bool unseenOnly = false) const;
    // The number of stored files on the other side that fit the file.
    qint64 matchCount(File &file) const;

private:
    FileRepository &files() const;

    LocalStore &m_hub;
};

} // namespace dv
