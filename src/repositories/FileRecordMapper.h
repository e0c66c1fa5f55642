#pragma once

#include "store/entities/File.h"
#include "store/entities/MatchTag.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pieces that read the blocks of a server file record into a File. They write
// nothing to the store; the caller stores the file with its new related rows. A required
// value that is missing or of another type raises JsonTypeError.
namespace dv {

// The status block: pin by the owner, recycle bin, private flag, advertisement status.
void fileStatusFromJson(File &file, const boost::json::object &status);
// A new visit row from the visiting hours.
void fileVisitHoursFromJson(File &file, const boost::json::object &visitHour);
// The detail groups code, info, meter, price and tenant, in that order.
void fileDetailGroupsFromJson(File &file, const boost::json::object &record);
// A new location row when "map" is an object.
void fileLocationFromJson(File &file, const boost::json::object &record);
// The feature groups become toggles such as "parking.1": the eighteen below, then the
// further groups given (moreFeatureGroups), whose elements that are no integers are passed over.
void fileFeaturesFromJson(File &file, const boost::json::object &record,
                          const std::vector<std::string> &moreGroups = {});
void fileMediaLinksFromJson(File &file, const boost::json::object &record);
// The users who pinned the file; one already there is not added again.
void filePinsFromJson(File &file, const boost::json::object &record);
// New match tags of "tag_file", for the file as it stands.
std::vector<MatchTag> fileMatchTagsFromJson(const File &file, const boost::json::object &record);

// The group and key of one detail value (for example "info", "floor_one").
void fileDetailFromJson(File &file, std::string_view group, std::string_view key, const boost::json::value &value);

// Nothing for an absent key or null; a number as a real; anything else raises.
std::optional<double> jsonDoubleOrNull(const boost::json::object &object, std::string_view key);

// The feature groups of a file record, in the order they are read and written.
inline constexpr std::string_view kFeatureGroups[] = {
    "condition", "coverage", "direction", "facilities", "frontage", "heat_cool",
    "joints",    "kitchen",  "location",  "parking",    "points",   "progress",
    "roof",      "skeleton", "terrain",   "trait",      "wall",     "wc",
};

// The option groups of a form structure beyond the eighteen feature groups (such as the
// demo structure's "feature", "document" and "usage"), in the order given and each once. The
// form sends a file's ticks in any group of the structure under the group's name, so they
// must come back the same way, or an edit loses them. The choices of trade and property
// type and the record's own keys are left out.
std::vector<std::string> moreFeatureGroups(const std::vector<QString> &structureGroups);

// Appends the text unless the list already holds it; makes the list when absent.
void appendOnce(std::optional<QStringList> &list, const QString &text);

// The match status of a server code: 1, 2 and 3, anything else unknown.
MatchTagType matchTagTypeOfCode(std::optional<qint64> code);
// The advertisement status of a server code: none or 0 unpublished, 1 to 3, else unknown.
AdStatus adStatusOfCode(std::optional<qint64> code);

} // namespace dv
