/*
 * Builds the requests for actions on property files and gives them to the shared API client. Apart
 * from the relay, each action pairs a JSON body with an HTTP method and a path, and returns the
 * task that send passes on. Where an id yields no path, send ends the call before anything leaves.
 * The channel relay shares none of this: it is static, posts a form through a network manager of
 * its own and tells only whether a whole answer came.
 */
#include "services/files/PropertyApi.h"

#include "server/BoundedTransfer.h"
#include "server/PathSegment.h"
#include "services/files/FileJson.h"

#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

PropertyApi::Answer PropertyApi::send(QString method, std::optional<QString> path, json::object body, TokenPair tokens)
{
    // The move out of path below relies on this test. send is no coroutine itself: it hands back
    // the client's task.
    if (!path)
        return ApiClient::notSent();
    return m_client.request(
        ApiRequest(std::move(*path), std::move(tokens)).withMethod(std::move(method)).withData(std::move(body)));
}

PropertyApi::Answer PropertyApi::markSeen(TokenPair tokens, qint64 autoCode)
{
    // Names the file by its auto code, a number, where the actions below that name files use
    // server ids.
    return send(u"POST"_s, u"property/seen/"_s, json::object{{"property_code", autoCode}}, std::move(tokens));
}

PropertyApi::Answer PropertyApi::sendToColleagues(TokenPair tokens, QStringList fileIds, QStringList receivers)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["receivers"] = filejson::textsToJson(receivers);
    return send(u"POST"_s, u"property/send/"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::setHashtags(TokenPair tokens, QString fileId, QStringList added,
                                             QStringList removed)
{
    // Both keys go out even when a list is empty, so one request can add, remove or do both.
    json::object body;
    body["hashtag_add"] = filejson::textsToJson(added);
    body["hashtag_remove"] = filejson::textsToJson(removed);
    return send(u"PUT"_s, pathWithSegment(u"property/property_hashtag/", fileId), std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::setLabel(TokenPair tokens, QString fileId, qint64 label)
{
    json::object body;
    body["property_id"] = toJsonString(fileId);
    // The key "type" changes meaning with the path: a label number here, a bool for pin, delete
    // and die, the property type for tag and clean.
    body["type"] = label;
    return send(u"PUT"_s, u"property/label"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::setPin(TokenPair tokens, QStringList fileIds, bool pinned)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["type"] = pinned;
    return send(u"PUT"_s, u"property/pin"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::archive(TokenPair tokens, QStringList fileIds, qint64 tradeType, qint64 date)
{
    json::object body;
    body["property_ids"] = filejson::textsToJson(fileIds);
    body["trade_type"] = tradeType;
    body["date"] = date;
    return send(u"PUT"_s, u"property/archive"_s, std::move(body), std::move(tokens));
}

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

PropertyApi::Answer PropertyApi::tagMatch(TokenPair tokens, QString matchFileId, QString taggedFileId,
                                          qint64 propertyType, qint64 status)
{
    json::object body;
    // The two ids have different places: the match file's in the path, the tagged file's under
    // "tag_for". Both are QString, so swapped arguments would still compile.
    body["tag_for"] = toJsonString(taggedFileId);
    body["type"] = propertyType;
    body["status"] = status;
    return send(u"PUT"_s, pathWithSegment(u"property/tag/", matchFileId), std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::copyFile(TokenPair tokens, QString fileId)
{
    // The client folds the double slash, so the server sees "property/copy/<id>".
    return send(u"POST"_s, pathWithSegment(u"property/copy//", fileId), json::object{}, std::move(tokens));
}

PropertyApi::Answer PropertyApi::cleanRecycleBin(TokenPair tokens, qint64 propertyType, qint64 tradeType,
                                                 std::vector<FilterCriterion> criteria)
{
    // No ids are sent: the two types and the criteria alone describe the files, so changing them
    // changes what gets cleaned. The trade type is "trade_ref" here but "trade_type" in archive.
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
    // The trailing slash is part of this path, as with the seen and send ones, while label, pin
    // and archive go without.
    return send(u"PUT"_s, u"property/assign/"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::setArchiveDate(TokenPair tokens, QString fileId, qint64 date)
{
    // A single file goes as a plain string under "property_id", as in setLabel; the actions on
    // several files send an array under "property_ids".
    json::object body;
    body["property_id"] = toJsonString(fileId);
    body["date"] = date;
    return send(u"PUT"_s, u"property/due_date"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::getPublicInfo(TokenPair tokens, QString fileId)
{
    return send(u"GET"_s, pathWithSegment(u"property/public_info/", fileId), json::object{}, std::move(tokens));
}

PropertyApi::Answer PropertyApi::setPublicInfo(TokenPair tokens, QString fileId, const PublicAdChange &change)
{
    // change is read in full before the call returns, so the caller's object need not live as long
    // as the task.
    json::object body;
    change.writeTo(body);
    return send(u"PUT"_s, pathWithSegment(u"property/public_info/", fileId), std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::createFile(TokenPair tokens, json::object body)
{
    return send(u"POST"_s, u"property"_s, std::move(body), std::move(tokens));
}

PropertyApi::Answer PropertyApi::editFile(TokenPair tokens, QString fileId, json::object body)
{
    return send(u"PUT"_s, pathWithSegment(u"property/edit/", fileId), std::move(body), std::move(tokens));
}

// The texts come by value because a coroutine keeps such parameters in its own frame; references
// could dangle while it waits for the reply.
QCoro::Task<bool> PropertyApi::postToChannelRelay(QString relayBase, QString channel, QStringList pictures,
                                                  QString text, ApiClient::Limits limits)
{
    // The script's name replaces whatever follows the last slash of the base path: "/a/b" leads to
    // "/a/channel_api.php", "/a/b/" to "/a/b/channel_api.php".
    const QUrl base(relayBase);
    if (relayBase.isEmpty() || !base.isValid() || (base.scheme() != u"https" && base.scheme() != u"http"))
        co_return false;
    // The address carries the relay's access token: it is never written to the log.
    const QUrl address = base.resolved(QUrl(u"channel_api.php"_s));
    QByteArray form;
    const auto add = [&form](const char *name, const QString &value) {
        if (!form.isEmpty())
            form += '&';
        // Name and value are both encoded, so a sign inside the text cannot split the form: "a&b"
        // travels as "a%26b" within its own field.
        form += QUrl::toPercentEncoding(QString::fromLatin1(name)) + '=' + QUrl::toPercentEncoding(value);
    };
    add("channel", channel);
    add("text", text);
    // The name repeats for each picture, which PHP gathers into one list; its brackets travel as
    // %5B%5D.
    for (const QString &picture : pictures)
        add("pics[]", picture);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    request.setTransferTimeout(limits.transferTimeoutMs);
    // The reply is the client's child. The coroutine goes on inside the reply's signals,
    // so neither may be deleted here: both go once the signal has returned.
    auto *network = new QNetworkAccessManager();
    QNetworkReply *reply = sendBounded(*network, request, QByteArrayLiteral("POST"), kAnswerReadBufferBytes, form);
    const bool whole = (co_await receiveCapped(*reply, limits.maxAnswerBytes)).has_value();
    // Any status counts as an answer; a refused connection has none, and a time-out or a
    // cut may come after the status line.
    const bool answered = whole && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                          && !failedInTransport(reply->error());
    network->deleteLater();
    co_return answered;
}

// An empty id goes around pathWithSegment, which would give no path for it, and asks the bare
// "property/logs/".
PropertyApi::Answer PropertyApi::fileLogs(TokenPair tokens, QString fileId)
{
    // A history opened without a file asks with the empty id; only "." and ".." are refused.
    const auto path = fileId.isEmpty() ? std::optional(u"property/logs/"_s) : pathWithSegment(u"property/logs/", fileId);
    return send(u"GET"_s, path, json::object{}, std::move(tokens));
}

} // namespace dv
