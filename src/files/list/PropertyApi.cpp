/*
 * Builds the requests that change or read property files on the server, and hands each to the
 * client with the caller's tokens. The calls that carry a body fill a JSON object and pass through
 * send; the log query builds its request directly. Ids inside a body go as plain JSON text, while
 * ids that form part of a path are percent-encoded first. The "type" key has no fixed meaning:
 * depending on the call it holds a label number, a flag or a property type.
 */
#include "files/list/PropertyApi.h"

#include "files/list/FileJson.h"

#include <QtCore/QUrl>

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A file id as one segment of a path: an id with "/", "?" or "#" in it cannot reach
// another path of the server with the user's token.
QString segmentOf(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

} // namespace

// Uses the path exactly as given, so a caller that appends an id must encode it beforehand. The
// body is attached even when it is an empty object.
PropertyApi::Answer PropertyApi::send(QString method, QString path, json::object body, TokenPair tokens)
{
    return m_client.request(
        ApiRequest(std::move(path), std::move(tokens)).withMethod(std::move(method)).withData(std::move(body)));
}

// Identifies the file by its numeric code, unlike the other calls here on a single file, which use
// the text id.
PropertyApi::Answer PropertyApi::markSeen(TokenPair tokens, qint64 autoCode)
{
    return send(u"POST"_s, u"property/seen/"_s, json::object{{"property_code", autoCode}}, std::move(tokens));
}

PropertyApi::Answer PropertyApi::sendToColleagues(TokenPair tokens, QStringList fileIds, QStringList receivers)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["receivers"] = filejson::textsToJson(receivers);
    return send(u"POST"_s, u"property/send/"_s, std::move(body), std::move(tokens));
}

// Sends a change, not the full set of hashtags: additions and removals travel in one request, and
// both keys are present even when a list is empty. An id "a/b" ends the path as "a%2Fb".
PropertyApi::Answer PropertyApi::setHashtags(TokenPair tokens, QString fileId, QStringList added,
                                             QStringList removed)
{
    json::object body;
    body["hashtag_add"] = filejson::textsToJson(added);
    body["hashtag_remove"] = filejson::textsToJson(removed);
    return send(u"PUT"_s, u"property/property_hashtag/"_s + segmentOf(fileId), std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::setLabel(TokenPair tokens, QString fileId, qint64 label)
{
    json::object body;
    body["property_id"] = toJsonString(fileId);
    body["type"] = label;
    return send(u"PUT"_s, u"property/label"_s, std::move(body), std::move(tokens));
}

// Pinning and unpinning share this request; only the flag under "type" differs.
PropertyApi::Answer PropertyApi::setPin(TokenPair tokens, QStringList fileIds, bool pinned)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["type"] = pinned;
    return send(u"PUT"_s, u"property/pin"_s, std::move(body), std::move(tokens));
}

// One trade type and one date apply to every id in the list, so files that need different values
// take separate calls.
PropertyApi::Answer PropertyApi::archive(TokenPair tokens, QStringList fileIds, qint64 tradeType, qint64 date)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["trade_type"] = tradeType;
    body["date"] = date;
    return send(u"PUT"_s, u"property/archive"_s, std::move(body), std::move(tokens));
}

// The body has the same shape as in moveToBin, so the path alone tells the two operations apart.
PropertyApi::Answer PropertyApi::deleteForever(TokenPair tokens, QStringList fileIds, bool flag)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["type"] = flag;
    return send(u"PUT"_s, u"property/die"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::moveToBin(TokenPair tokens, QStringList fileIds, bool toBin)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["type"] = toBin;
    return send(u"PUT"_s, u"property/delete"_s, std::move(body), std::move(tokens));
}

// The two ids are not interchangeable: the match file goes into the path and the tagged file into
// the body under "tag_for". Both are QString, so the compiler does not notice a swap.
PropertyApi::Answer PropertyApi::tagMatch(TokenPair tokens, QString matchFileId, QString taggedFileId,
                                          qint64 propertyType, qint64 status)
{
    json::object body;
    body["tag_for"] = toJsonString(taggedFileId);
    body["type"] = propertyType;
    body["status"] = status;
    return send(u"PUT"_s, u"property/tag/"_s + segmentOf(matchFileId), std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::copyFile(TokenPair tokens, QString fileId)
{
    // The client folds the double slash, so the server sees "property/copy/<id>".
    return send(u"POST"_s, u"property/copy//"_s + segmentOf(fileId), json::object{}, std::move(tokens));
}

// No file ids are sent; the property type, trade and criteria describe what the request covers.
// The trade goes under "trade_ref" here, but under "trade_type" in archive.
PropertyApi::Answer PropertyApi::cleanRecycleBin(TokenPair tokens, qint64 propertyType, qint64 tradeType,
                                                 std::vector<FilterCriterion> criteria)
{
    json::object body;
    body["type"] = propertyType;
    body["trade_ref"] = tradeType;
    body["filter"] = FilterCriterion::listToJson(criteria);
    return send(u"PUT"_s, u"property/clean"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::assignTo(TokenPair tokens, QStringList fileIds, QString agentId)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["agent_id"] = toJsonString(agentId);
    return send(u"PUT"_s, u"property/assign/"_s, std::move(body), std::move(tokens));
}

// Takes a single file under "property_id", where archive takes a list under "property_ids".
PropertyApi::Answer PropertyApi::setArchiveDate(TokenPair tokens, QString fileId, qint64 date)
{
    json::object body;
    body["property_id"] = toJsonString(fileId);
    body["date"] = date;
    return send(u"PUT"_s, u"property/due_date"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::removeFromChannel(TokenPair tokens, QString channelId, QString fileId)
{
    json::object body;
    body["channel_id"] = toJsonString(channelId);
    body["property_id"] = toJsonString(fileId);
    return send(u"PUT"_s, u"channel/property_remove"_s, std::move(body), std::move(tokens));
}

// Bypasses send because that always attaches a body, and this GET carries none.
PropertyApi::Answer PropertyApi::fileLogs(TokenPair tokens, QString fileId)
{
    return m_client.request(ApiRequest(u"property/logs/"_s + segmentOf(fileId), std::move(tokens)).withMethod(u"GET"_s));
}

} // namespace dv
