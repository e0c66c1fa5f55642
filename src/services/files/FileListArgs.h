#pragma once

#include "repositories/FilterCriterion.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class AccessRights;

// The arguments of the file list page (route "file_list", JSON text under "query").
// Ids are local ids, match_file_id included.
struct FileListArgs {
    std::vector<FilterCriterion> filters;
    bool channelPage = false;
    QString pageTitle;
    // Carried along; the list does not act on it.
    bool removeWhenDelete = false;
    bool isSearch = false;
    bool isFiltered = false;
    // The picture shown while the list is empty.
    QString lottieAnimation;
    bool canSetArchiveDate = false;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    std::optional<qint64> dravonelId;
    std::optional<qint64> dravonelColor;
    std::optional<qint64> actionBarColor;
    std::optional<qint64> matchFileId;
    std::optional<QString> orderField;
    std::optional<QString> orderType;

    // The eight keys from filters to can_set_archive_date always, the others when set.
    boost::json::object toJson() const;
    QString jsonText() const;
    // None unless the eight keys are there with their types and every other key that is
    // there (and not null) has its type.
    static std::optional<FileListArgs> fromJson(const boost::json::object &json);
    // None as well for a text that is no JSON object.
    static std::optional<FileListArgs> fromJsonText(const QString &text);

    bool operator==(const FileListArgs &) const = default;
};

// The list of the files registered more than a month before now that are still live:
// for the main account those without an agent, for anyone else the user's own.
FileListArgs oldFilesListArgs(const AccessRights &rights, qint64 nowMillis = QDateTime::currentMSecsSinceEpoch());

// The file list of one record of the account that files refer to (a district under
// "district_id", a hashtag under "hashtag_id"), by its local id: every trade (archived
// ones too), the bin's files as well, titled with the prefix and the record's title.
FileListArgs recordFileListArgs(const QString &idKey, qint64 localId, const QString &pageTitle);

// The month of the old-files and rent-due lists, in milliseconds.
inline constexpr qint64 kListMonthMillis = 2629743000;

} // namespace dv
