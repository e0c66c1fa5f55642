#pragma once

#include "common/state/AppEnums.h"
#include "repositories/FilterCriterion.h"

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// The arguments of the file details pager (route "file_details", JSON text under
// "params"): which list the file came from, so that the pager pages through the same
// files in the same order. Ids are local ids, except the match file's server id.
struct FileListQuery {
    bool channelPage = false;
    // The file shown first; -1 for none.
    qint64 currentId = -1;
    // The list's conditions, its mode's included.
    std::vector<FilterCriterion> filters;
    // How many pages of 100 the list had loaded.
    qint64 page = 1;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    std::optional<QString> orderType;
    std::optional<QString> orderField;
    std::optional<QString> keyword;
    // One file alone.
    std::optional<qint64> fileId;
    // The match-status tab: 0 untagged, 1 not suitable, 2 visited, 3 part paid.
    std::optional<qint64> matchTag;
    std::optional<QString> matchFileId;
    std::optional<QString> dravonelName;
    // The binder's colour code as decimal text.
    std::optional<QString> dravonelColor;
    // Written under "page_type" unless unknown.
    FileListPageType pageType = FileListPageType::unknown;

    // The four keys from channel_page to page always, the others when set.
    boost::json::object toJson() const;
    QString jsonText() const;
    // None unless channel_page, current_id, filters and page are there with their types
    // and every other key that is there (and not null) has its type. A page_type that
    // names no kind reads as unknown.
    static std::optional<FileListQuery> fromJson(const boost::json::object &json);
    static std::optional<FileListQuery> fromJsonText(const QString &text);

    bool operator==(const FileListQuery &) const = default;
};

// The details pager of one file alone.
FileListQuery fileDetailsQueryOf(qint64 fileId);

} // namespace dv
