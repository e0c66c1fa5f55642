#include "map/PlaceSearchClient.h"

#include "platform/EnvConfig.h"
#include "server/BoundedTransfer.h"
#include "server/JsonFields.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <boost/json/parse.hpp>

#include <memory>

namespace json = boost::json;

namespace dv {

PlaceSearchClient::PlaceSearchClient(QString baseUrl)
    : m_base(baseUrl.isEmpty() ? EnvConfig::instance().value(QString::fromUtf16(kEnvPlaceSearchBaseUrl)).trimmed()
                               : std::move(baseUrl))
    , m_network(new QNetworkAccessManager)
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PlaceSearchClient::~PlaceSearchClient()
{
    // A reply still under way belongs to the manager and goes with it.
    m_network->deleteLater();
}

QUrl PlaceSearchClient::searchAddress(const QString &text) const
{
    if (m_base.isEmpty())
        return {};
    QUrl url(m_base.endsWith(u'/') ? QString(m_base + u"search.php") : QString(m_base + u"/search.php"));
    // The text is one encoded value, whatever it holds ("&", "=", "#", Persian letters).
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("accept-language"), QStringLiteral("fa"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5"));
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<std::vector<PlaceSearchResult>> PlaceSearchClient::readAnswer(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return std::vector<PlaceSearchResult>{};
    std::error_code error;
    const json::value answer = json::parse(std::string_view(body.constData(), std::size_t(body.size())), error);
    if (error || !answer.is_array())
        return std::nullopt;
    std::vector<PlaceSearchResult> places;
    try {
        for (const json::value &place : answer.as_array()) {
            if (!place.is_object())
                return std::nullopt;
            places.push_back(PlaceSearchResult::fromJson(place.as_object()));
        }
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
    return places;
}

QCoro::Task<std::optional<std::vector<PlaceSearchResult>>> PlaceSearchClient::search(QString text)
{
    const QUrl url = searchAddress(text);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QPointer<QNetworkReply> reply = sendBounded(*m_network, request, QByteArrayLiteral("GET"), kAnswerReadBufferBytes);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(), [](QNetworkReply *r) {
        if (r)
            r->deleteLater();
    });
    const std::optional<QByteArray> body = co_await receiveCapped(*reply, kLargestAnswer);
    if (!body || !reply || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return readAnswer(*body);
}

} // namespace dv
