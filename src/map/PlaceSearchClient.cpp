/*
 * Asks a geocoder for places matching a text and turns its JSON answer into PlaceSearchResult
 * values. search builds the address with searchAddress, sends the request, waits for the body and
 * hands it to readAnswer, which needs no network. readAnswer feeds the body to a push parser whose
 * handler, FirstElements, builds just the leading elements and then makes the parser stop. A
 * failed search or an unreadable answer ends as nullopt, while an empty vector means an answer
 * without places.
 */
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

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <string>
#include <vector>

namespace json = boost::json;

namespace dv {

namespace {

// Builds the first elements of a top-level list as JSON values and stops the parser once
// it has as many as it wants; a top level that is no list fails.
class FirstElements {
public:
    // basic_parser requires these four limits of its handler; the largest size_t switches them
    // off, and search bounds the body at kLargestAnswer instead.
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    explicit FirstElements(std::size_t wanted) : m_wanted(wanted) {}

    json::array elements;
    bool sawList = false;
    bool complete = false; // every wanted element is in, or the list ended

    bool on_document_begin(json::error_code &) { return true; }
    bool on_document_end(json::error_code &) { return true; }
    bool on_array_begin(json::error_code &ec) { return begin(json::array(), ec); }
    bool on_array_end(std::size_t, json::error_code &ec) { return end(ec); }
    bool on_object_begin(json::error_code &ec) { return begin(json::object(), ec); }
    bool on_object_end(std::size_t, json::error_code &ec) { return end(ec); }
    // A long string can arrive in pieces: the parts gather in m_text, and on_string adds the last
    // one and empties it for the next string or key.
    bool on_string_part(json::string_view s, std::size_t, json::error_code &)
    {
        m_text.append(s.data(), s.size());
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code &ec)
    {
        m_text.append(s.data(), s.size());
        json::value text = json::string(json::string_view(m_text));
        m_text.clear();
        return put(std::move(text), ec);
    }
    bool on_key_part(json::string_view s, std::size_t, json::error_code &)
    {
        m_text.append(s.data(), s.size());
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code &)
    {
        m_text.append(s.data(), s.size());
        m_keys.back() = std::move(m_text);
        m_text.clear();
        return true;
    }
    bool on_number_part(json::string_view, json::error_code &) { return true; }
    bool on_int64(std::int64_t i, json::string_view, json::error_code &ec) { return put(i, ec); }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code &ec) { return put(u, ec); }
    bool on_double(double d, json::string_view, json::error_code &ec) { return put(d, ec); }
    bool on_bool(bool b, json::error_code &ec) { return put(b, ec); }
    bool on_null(json::error_code &ec) { return put(nullptr, ec); }
    bool on_comment_part(json::string_view, json::error_code &) { return true; }
    bool on_comment(json::string_view, json::error_code &) { return true; }

private:
    // The outer list is only noted in sawList and not pushed, so an empty m_open means that the
    // next value is an element of that list. Nested arrays get a key slot too, though they never
    // use it, which keeps m_keys and m_open the same length for end to pop together.
    bool begin(json::value container, json::error_code &ec)
    {
        if (!sawList) {
            if (!container.is_array())
                return fail(ec);
            sawList = true;
            return true;
        }
        m_open.push_back(std::move(container));
        m_keys.emplace_back();
        return true;
    }
    bool end(json::error_code &ec)
    {
        if (m_open.empty()) {
            complete = true; // the list itself
            return true;
        }
        json::value done = std::move(m_open.back());
        m_open.pop_back();
        m_keys.pop_back();
        return put(std::move(done), ec);
    }
    // Stores a finished value in the innermost open container. For [{"a":[1]}] the 1 goes into the
    // inner array, end puts that array into the object under "a", and then the object into
    // elements.
    bool put(json::value value, json::error_code &ec)
    {
        if (!sawList)
            return fail(ec);
        if (m_open.empty()) {
            elements.push_back(std::move(value));
            if (elements.size() < m_wanted)
                return true;
            // Enough: the parser stops here, the rest unread.
            complete = true;
            // The parser needs an error code along with the false to stop; this one marks a wanted
            // stop, and readAnswer disregards it once the limit is reached.
            ec = json::error::extra_data;
            return false;
        }
        // In an object a repeated key overwrites the earlier value, so the last one wins.
        json::value &into = m_open.back();
        if (into.is_array())
            into.get_array().push_back(std::move(value));
        else
            into.get_object()[m_keys.back()] = std::move(value);
        return true;
    }
    static bool fail(json::error_code &ec)
    {
        ec = json::error::syntax;
        return false;
    }

    std::size_t m_wanted;
    std::vector<json::value> m_open; // the containers being built, innermost last
    std::vector<std::string> m_keys; // the key each open object waits to fill
    std::string m_text;
};

} // namespace

// Only the setting is trimmed; a given base address is used as it stands. The manager has no
// parent, so the destructor has to dispose of it.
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
    query.addQueryItem(QStringLiteral("limit"), QString::number(kResultLimit));
    // addQueryItem expects text that is already percent-encoded: "a&b=c" goes in as "a%26b%3Dc"
    // and so cannot split into further parameters.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<std::vector<PlaceSearchResult>> PlaceSearchClient::readAnswer(const QByteArray &body, int limit)
{
    // A blank body counts as no places, not as a failure. A limit below one is ruled out here
    // because put compares sizes only after it has stored an element.
    if (body.trimmed().isEmpty() || limit <= 0)
        return std::vector<PlaceSearchResult>{};
    json::basic_parser<FirstElements> parser(json::parse_options{}, std::size_t(limit));
    json::error_code error;
    const std::size_t used = parser.write_some(false, body.constData(), std::size_t(body.size()), error);
    const FirstElements &read = parser.handler();
    // Stopped at the limit, the rest is unread; a shorter list must be the whole body.
    const bool full = read.complete && read.elements.size() == std::size_t(limit);
    // With a limit of 5, a list of seven stops after its fifth element with error set and is still
    // accepted, while a list of three must have closed, raised no error and used up the whole
    // body.
    if (!full && (!read.complete || error || used != std::size_t(body.size())))
        return std::nullopt;
    std::vector<PlaceSearchResult> places;
    try {
        for (const json::value &place : read.elements) {
            // One bad element fails the whole answer; the places read before it are dropped too.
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
    // A base without a scheme gives a relative URL that can still be valid, so the scheme is
    // checked as well.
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
    // The coroutine was suspended while the body came in, so the QPointer is tested before the
    // reply is asked for its error.
    if (!body || !reply || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return readAnswer(*body);
}

} // namespace dv
