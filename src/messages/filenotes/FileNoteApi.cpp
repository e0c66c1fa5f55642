/*
 * Builds the requests that create, change and remove a note and hands them to the API client,
 * whose answer the caller awaits. Create and update send the same JSON body; a removal sends an
 * empty object.
 */
#include "messages/filenotes/FileNoteApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

json::object FileNoteBody::toJson() const
{
    json::array links;
    for (const QString &link : mediaLinks)
        links.emplace_back(toJsonString(link));
    // The object keeps its keys in the order they are set, so the lines below fix the order sent.
    json::object body;
    body["property_type"] = propertyType;
    body["property_id"] = toJsonString(propertyId);
    body["type"] = type;
    body["message"] = toJsonString(message);
    body["media_links"] = std::move(links);
    body["replied_to"] = toJsonValue(repliedTo);
    return body;
}

namespace {

// An answer without an envelope, given as a task, so callers await a skipped request like a sent
// one.
QCoro::Task<std::optional<Envelope>> nothingSent()
{
    co_return std::nullopt;
}

} // namespace

FileNoteApi::Answer FileNoteApi::create(TokenPair tokens, FileNoteBody body)
{
    return m_client.request(
        ApiRequest(u"propertyNote"_s, std::move(tokens)).withMethod(u"POST"_s).withData(body.toJson()));
}

FileNoteApi::Answer FileNoteApi::update(TokenPair tokens, QString serverId, FileNoteBody body)
{
    const auto path = pathWithSegment(u"propertyNote/", serverId);
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(body.toJson()));
}

FileNoteApi::Answer FileNoteApi::remove(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"propertyNote/", serverId);
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object{}));
}

} // namespace dv
