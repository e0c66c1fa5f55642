/*
 * Converts the arguments of the file details pager to and from the JSON text of its route. The
 * pager repeats the list's query from these values, so the conditions, the order and the page
 * count have to survive the trip unchanged. Required keys are written even at their defaults,
 * because reading fails without them; optional ones are left out when unset.
 */
#include "services/files/FileListQuery.h"

#include "common/routing/RouteArguments.h"
#include "server/JsonFields.h"
#include "services/files/FileJson.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

json::object FileListQuery::toJson() const
{
    json::object out;
    out["channel_page"] = channelPage;
    out["current_id"] = currentId;
    out["filters"] = FilterCriterion::listToJson(filters);
    out["page"] = page;
    filejson::putIfSet(out, "trade_type", tradeType);
    filejson::putIfSet(out, "property_type", propertyType);
    filejson::putIfSet(out, "order_type", orderType);
    filejson::putIfSet(out, "order_field", orderField);
    filejson::putIfSet(out, "keyword", keyword);
    filejson::putIfSet(out, "file_id", fileId);
    filejson::putIfSet(out, "match_tag", matchTag);
    filejson::putIfSet(out, "match_file_id", matchFileId);
    filejson::putIfSet(out, "dravonelName", dravonelName);
    filejson::putIfSet(out, "dravonelColor", dravonelColor);
    // Unknown is expressed by leaving the key out, which reads back as unknown because that is the
    // field's default.
    if (pageType != FileListPageType::unknown)
        out["page_type"] = toJsonString(enumName(pageType));
    return out;
}

QString FileListQuery::jsonText() const { return dv::jsonText(toJson()); }

// The first field that is missing or of the wrong type ends the reading through JsonTypeError, and
// the caller gets none instead of a partly read query.
std::optional<FileListQuery> FileListQuery::fromJson(const json::object &json)
{
    try {
        FileListQuery query;
        query.channelPage = jsonBool(json, "channel_page");
        query.currentId = jsonInt(json, "current_id");
        query.filters = filejson::criteriaOf(json);
        query.page = jsonInt(json, "page");
        query.tradeType = jsonIntOrNull(json, "trade_type");
        query.propertyType = jsonIntOrNull(json, "property_type");
        query.orderType = jsonStringOrNull(json, "order_type");
        query.orderField = jsonStringOrNull(json, "order_field");
        query.keyword = jsonStringOrNull(json, "keyword");
        query.fileId = jsonIntOrNull(json, "file_id");
        query.matchTag = jsonIntOrNull(json, "match_tag");
        // Read as text because it is a server id; the list arguments hold a number, the local id,
        // under the same key.
        query.matchFileId = jsonStringOrNull(json, "match_file_id");
        query.dravonelName = jsonStringOrNull(json, "dravonelName");
        query.dravonelColor = jsonStringOrNull(json, "dravonelColor");
        // Any other value, a name from a newer version included, is a list of no kind.
        const auto kind = json.if_contains("page_type");
        if (kind && kind->is_string())
            query.pageType = enumFromName<FileListPageType>(toQString(kind->get_string())).value_or(FileListPageType::unknown);
        return query;
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

std::optional<FileListQuery> FileListQuery::fromJsonText(const QString &text)
{
    return filejson::recordOfText<FileListQuery>(text);
}

// Everything but the file id keeps its default: no current file (-1), no filters and page 1. The
// empty filter list is still written as an array, so the result can be read back by fromJson.
FileListQuery fileDetailsQueryOf(qint64 fileId)
{
    FileListQuery query;
    query.fileId = fileId;
    return query;
}

} // namespace dv
