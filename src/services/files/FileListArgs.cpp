/*
 * Converts the arguments of the file list page to and from the JSON of its route, and builds them
 * for two ready-made lists. What toJson writes, fromJson reads under the same keys, so a field
 * added to one has to be added to the other. The ready-made lists express their whole selection as
 * filter criteria and leave the optional fields unset, which keeps those keys out of the JSON.
 */
#include "services/files/FileListArgs.h"

#include "common/desktop/AppGlobals.h"
#include "common/routing/RouteArguments.h"
#include "repositories/AccessRights.h"
#include "server/JsonFields.h"
#include "services/files/FileJson.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

json::object FileListArgs::toJson() const
{
    json::object out;
    out["filters"] = FilterCriterion::listToJson(filters);
    out["channel_page"] = channelPage;
    out["page_title"] = toJsonString(pageTitle);
    out["remove_when_delete"] = removeWhenDelete;
    out["is_search"] = isSearch;
    out["is_filtered"] = isFiltered;
    out["lottie_animation"] = toJsonString(lottieAnimation);
    out["can_set_archive_date"] = canSetArchiveDate;
    // From here on a key is written only when its value is set; fromJson reads a missing key back
    // as unset, so the difference between unset and 0 survives the route.
    filejson::putIfSet(out, "trade_type", tradeType);
    filejson::putIfSet(out, "property_type", propertyType);
    filejson::putIfSet(out, "dravonel_id", dravonelId);
    filejson::putIfSet(out, "dravonel_color", dravonelColor);
    filejson::putIfSet(out, "action_bar_color", actionBarColor);
    filejson::putIfSet(out, "match_file_id", matchFileId);
    filejson::putIfSet(out, "order_field", orderField);
    filejson::putIfSet(out, "order_type", orderType);
    return out;
}

QString FileListArgs::jsonText() const { return dv::jsonText(toJson()); }

// The field readers raise JsonTypeError on a broken field, and the single catch turns that into
// none. A half-filled value therefore does not get out.
std::optional<FileListArgs> FileListArgs::fromJson(const json::object &json)
{
    try {
        FileListArgs args;
        args.filters = filejson::criteriaOf(json);
        args.channelPage = jsonBool(json, "channel_page");
        args.pageTitle = jsonString(json, "page_title");
        args.removeWhenDelete = jsonBool(json, "remove_when_delete");
        args.isSearch = jsonBool(json, "is_search");
        args.isFiltered = jsonBool(json, "is_filtered");
        args.lottieAnimation = jsonString(json, "lottie_animation");
        args.canSetArchiveDate = jsonBool(json, "can_set_archive_date");
        args.tradeType = jsonIntOrNull(json, "trade_type");
        args.propertyType = jsonIntOrNull(json, "property_type");
        args.dravonelId = jsonIntOrNull(json, "dravonel_id");
        args.dravonelColor = jsonIntOrNull(json, "dravonel_color");
        args.actionBarColor = jsonIntOrNull(json, "action_bar_color");
        args.matchFileId = jsonIntOrNull(json, "match_file_id");
        args.orderField = jsonStringOrNull(json, "order_field");
        args.orderType = jsonStringOrNull(json, "order_type");
        return args;
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

std::optional<FileListArgs> FileListArgs::fromJsonText(const QString &text)
{
    return filejson::recordOfText<FileListArgs>(text);
}

FileListArgs oldFilesListArgs(const AccessRights &rights, qint64 nowMillis)
{
    const bool main = rights.isMainAccount();
    const qint64 userId = rights.user() ? rights.user()->id : 0;
    FileListArgs args;
    // Trades 1 to 8 are the live ones, which leaves out the archived codes 9 to 16. Agent "0"
    // selects the files without an agent. The date range runs from 0 to now less 2629743000 ms,
    // about 30.4 days, so newer files fall outside it.
    args.filters = {
        FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"8"_s),
        FilterCriterion::make(u"agent_id"_s, main ? u"0"_s : QString::number(userId)),
        FilterCriterion::make(u"date"_s, u"0"_s, QString::number(nowMillis - kListMonthMillis)),
    };
    args.channelPage = false;
    args.pageTitle = u"فایل های قدیمی"_s;
    args.removeWhenDelete = true;
    args.isSearch = false;
    args.isFiltered = true;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args;
}

FileListArgs recordFileListArgs(const QString &idKey, qint64 localId, const QString &pageTitle)
{
    FileListArgs args;
    // The trade range reaches 16 instead of 8 to take in the archived codes, and ignore_delete
    // brings in the files of the bin. The caller picks the record type through idKey, so the value
    // has to be an id of that same type.
    args.filters = {
        FilterCriterion::make(idKey, QString::number(localId)),
        FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s),
        FilterCriterion::make(u"ignore_delete"_s, u"true"_s),
    };
    args.pageTitle = pageTitle;
    args.isFiltered = true;
    args.channelPage = false;
    args.removeWhenDelete = false;
    args.isSearch = false;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args;
}

} // namespace dv
