#include "ApiClient.h"

#include "platform/EnvConfig.h"
#include "server/BoundedTransfer.h"
#include "server/DeleteLater.h"
#include "server/JsonFields.h"
#include "server/RealtimeChannel.h"

#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <vector>

namespace json = boost::json;

Q_LOGGING_CATEGORY(lcApi, "dv.server.api", QtInfoMsg)

namespace dv {

namespace {

const QString kRefreshPath = QStringLiteral("auth/refresh");

// Why a call ends without an answer; caught in request() and turned into its text.
struct TransportError {};

json::value parseBody(const QByteArray &body, json::storage_ptr storage = {})
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    return json::parse(std::string_view(trimmed.constData(), static_cast<size_t>(trimmed.size())), std::move(storage));
}

QString textOfQueryValue(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::string:
        return toQString(value.get_string());
    case json::kind::int64:
        return QString::number(value.get_int64());
    case json::kind::uint64:
        return QString::number(value.get_uint64());
    case json::kind::double_:
        return QString::number(value.get_double(), 'g', QLocale::FloatingPointShortest);
    case json::kind::bool_:
        return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::null:
        return {};
    default:
        return QString::fromStdString(json::serialize(value));
    }
}

void appendPair(QByteArray &encoded, const QString &key, const QString &value)
{
    if (!encoded.isEmpty())
        encoded += '&';
    encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
}

// Lists repeat their key; objects go as their JSON text.
QByteArray encodeQuery(const json::object &query)
{
    QByteArray encoded;
    for (const auto &entry : query) {
        const QString key = QString::fromUtf8(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
        if (entry.value().is_array()) {
            for (const auto &element : entry.value().get_array())
                appendPair(encoded, key, textOfQueryValue(element));
        } else {
            appendPair(encoded, key, textOfQueryValue(entry.value()));
        }
    }
    return encoded;
}

QString messageText(const json::value &message)
{
    if (message.is_string())
        return toQString(message.get_string());
    if (message.is_null())
        return {};
    return QString::fromStdString(json::serialize(message));
}

QByteArray serialized(const json::object &object)
{
    return QByteArray::fromStdString(json::serialize(object));
}

} // namespace

struct ApiClient::Call {
    QString path;
    int version = 1;
    QByteArray method;
    TokenPair tokens;
    bool needsAuthorization = true;
    bool ungated = false;
    quint64 session = 0;
    json::storage_ptr answerStorage;
};

struct ApiClient::HttpAnswer {
    int status = 0;
    QByteArray body;
};

// A renewal on the wire and the calls waiting for it. The waiting coroutines are
// resumed in the order they came, once the answer is in.
struct ApiClient::PendingRenewal {
    struct Wait {
        explicit Wait(PendingRenewal &pending) : renewal(pending) {}
        PendingRenewal &renewal;
        bool await_ready() const noexcept { return renewal.done; }
        void await_suspend(std::coroutine_handle<> waiter) { renewal.waiting.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    void finish(Renewal outcome)
    {
        result = std::move(outcome);
        done = true;
        // A woken call may run on into anything, the client's end included: take the
        // list first.
        const std::vector<std::coroutine_handle<>> woken = std::move(waiting);
        waiting.clear();
        for (const auto handle : woken)
            handle.resume();
    }

    bool done = false;
    Renewal result;
    std::vector<std::coroutine_handle<>> waiting;
};

ApiClient::ApiClient(RenewalFailedCallback onRenewalFailed, TokensRenewedCallback onTokensRenewed,
                     const RealtimeChannel *realtime, QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
    , m_realtime(realtime)
    , m_onRenewalFailed(std::move(onRenewalFailed))
    , m_onTokensRenewed(std::move(onTokensRenewed))
{
    if (m_baseUrl.isEmpty())
        m_baseUrl = EnvConfig::instance().value(QString::fromUtf16(kEnvApiBaseUrl), QString::fromUtf16(kDefaultApiBaseUrl));
    if (!m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl += QLatin1Char('/');
}

ApiClient::~ApiClient()
{
    m_lifetime->closed = true;
    // Aborting a transfer resumes its call at once, here, while the members still
    // stand; the call sees the client closed and ends with nothing. Calls waiting on a
    // renewal are woken by the renewal's own aborted transfer.
    const QList<QNetworkReply *> replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
    for (auto &[token, pending] : m_renewing) {
        if (!pending->done)
            pending->finish(Renewal{});
    }
}

const QStringList &ApiClient::ungatedPaths()
{
    static const QStringList paths{
        QStringLiteral("version/check"),
        QStringLiteral("auth/request-code"),
        QStringLiteral("auth/verify-code"),
        QStringLiteral("auth/login"),
        QStringLiteral("auth/refresh"),
        QStringLiteral("province"),
        QStringLiteral("common/count"),
        QStringLiteral("announcement/latest"),
        QStringLiteral("channel/"),
        QStringLiteral("initial/agent"),
        QStringLiteral("initial/contact"),
        QStringLiteral("initial/district"),
        QStringLiteral("initial/hashtag"),
        QStringLiteral("initial/dravonel"),
        QStringLiteral("initial/shelf"),
        QStringLiteral("initial/property"),
        QStringLiteral("initial/update"),
        QStringLiteral("initial/count"),
        QStringLiteral("initial/note"),
        QStringLiteral("initial/task"),
        QStringLiteral("initial/property_activity"),
        QStringLiteral("initial/property_seen"),
        QStringLiteral("initial/sync"),
    };
    return paths;
}

bool ApiClient::isUngated(const QString &path)
{
    return ungatedPaths().contains(path);
}

bool ApiClient::needsAuthorization(const QString &path)
{
    return !path.contains(QLatin1String("province")) && !path.contains(QLatin1String("version"));
}

bool ApiClient::isBearerToken(QStringView token)
{
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'.' || u == u'_' || u == u'~' || u == u'+' || u == u'/';
    };
    qsizetype end = token.size();
    while (end > 0 && token[end - 1] == u'=')
        --end;
    return end > 0 && std::all_of(token.begin(), token.begin() + end, plain);
}

QUrl ApiClient::addressOf(const QString &path, int version, const json::object &query) const
{
    QString text = m_baseUrl + QLatin1Char('v') + QString::number(version) + QLatin1Char('/') + path;
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype from = scheme < 0 ? 0 : scheme + 3;
    static const QRegularExpression doubled(QStringLiteral("/{2,}"));
    text = text.left(from) + text.mid(from).replace(doubled, QStringLiteral("/"));
    const QByteArray encoded = encodeQuery(query);
    if (!encoded.isEmpty())
        text += (text.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QString::fromLatin1(encoded);
    return QUrl(text, QUrl::TolerantMode);
}

void ApiClient::showMessage(const QString &text) const
{
    if (onMessage)
        onMessage(text);
}

QCoro::Task<std::optional<Envelope>> ApiClient::request(ApiRequest given)
{
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    if (lifetime->closed)
        co_return std::nullopt;

    Call call;
    call.path = std::move(given.path);
    call.version = given.version;
    call.method = given.method.toUpper().toLatin1();
    call.tokens = std::move(given.tokens);
    call.needsAuthorization = needsAuthorization(call.path);
    call.ungated = isUngated(call.path);
    call.session = sessionTag ? sessionTag() : 0;
    call.answerStorage = std::move(given.answerStorage);

    if (!call.ungated && call.needsAuthorization && !(m_realtime && m_realtime->isJoined())) {
        showMessage(kOfflineText.toString());
        co_return std::nullopt;
    }

    try {
        const QByteArray body = call.method == "GET" ? QByteArray() : serialized(decodeJsonNormalisingDigits(given.data));
        const QUrl url = addressOf(call.path, call.version, decodeJsonNormalisingDigits(given.query));
        HttpAnswer answer = co_await send(call, body, url);
        if (answer.status == 401 && call.needsAuthorization) {
            const Renewal renewal = co_await renewTokens(call.tokens, call.version);
            if (lifetime->closed)
                co_return std::nullopt;
            if (renewal.outcome == Renewal::Outcome::refused)
                co_return std::nullopt; // the renewal has told the session, once for all its calls
            if (renewal.outcome != Renewal::Outcome::renewed)
                throw TransportError();
            // The repeat carries the new pair and does not renew again.
            call.tokens = renewal.tokens;
            answer = co_await send(call, body, url);
        }
        co_return readAnswer(call, answer);
    } catch (...) {
        if (lifetime->closed)
            co_return std::nullopt;
        if (!call.ungated)
            showMessage(kConnectionErrorText.toString());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Envelope>> ApiClient::notSent()
{
    co_return std::nullopt;
}

std::optional<Envelope> ApiClient::readAnswer(const Call &call, const HttpAnswer &answer)
{
    const bool quiet = call.path == kRefreshPath;
    json::value parsed = parseBody(answer.body, call.answerStorage);
    if (parsed.is_null()) {
        if (!quiet)
            showMessage(kConnectionErrorText.toString());
        return std::nullopt;
    }
    if (!parsed.is_object())
        throw TransportError();
    Envelope &body = parsed.as_object();
    const auto statusCode = jsonIntOrNull(body, "statusCode");
    if (statusCode && *statusCode >= 400) {
        if (!quiet) {
            const auto it = body.find("message");
            QString text = it == body.end() ? QString() : messageText(it->value());
            showMessage(text.isEmpty() ? kConnectionErrorText.toString() : text);
        }
        return std::nullopt;
    }
    if (!call.ungated) {
        const auto timestamp = jsonIntOrNull(body, "timestamp");
        if (onTimestamp)
            onTimestamp(timestamp, call.session);
    }
    return std::move(body);
}

// Throws TransportError for every answer that did not come whole: no connection, a
// stall longer than the transfer time-out, a body past the size cap, a closed client.
QCoro::Task<ApiClient::HttpAnswer> ApiClient::send(Call call, QByteArray body, QUrl url)
{
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (call.needsAuthorization)
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + call.tokens.accessToken.toUtf8());
    request.setTransferTimeout(m_limits.transferTimeoutMs);
    const QByteArray method = call.method;
    std::unique_ptr<QNetworkReply, DeleteLater> reply(makeHeldTransfer(m_network, request, method, body));
    if (afterReplyMade)
        afterReplyMade(*reply);

    // The body is taken as it comes, so an answer that never ends is cut at the cap.
    // A bounded read buffer makes the network side wait for us: unbounded, it keeps
    // reading while a busy interface thread has not yet been told of the data.
    startBounded(*reply, kAnswerReadBufferBytes, [this, &reply] {
        if (afterTransferStarted)
            afterTransferStarted(*reply);
    });
    std::optional<QByteArray> received = co_await receiveCapped(*reply, m_limits.maxAnswerBytes);
    if (lifetime->closed || !received)
        throw TransportError();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only the method, the path and the status: bodies and headers carry tokens and codes.
    qCDebug(lcApi).noquote() << QString::fromLatin1(method) << call.path << (status.isValid() ? status.toInt() : -1);
    if (!status.isValid() || failedInTransport(reply->error()))
        throw TransportError();
    co_return HttpAnswer{status.toInt(), std::move(*received)};
}

QCoro::Task<ApiClient::Renewal> ApiClient::refreshTokens(int version, TokenPair tokens)
{
    try {
        json::object body;
        body["access_token"] = toJsonString(tokens.accessToken);
        body["refresh_token"] = toJsonString(tokens.refreshToken);
        Call call;
        call.path = kRefreshPath;
        call.version = version;
        call.method = "POST";
        call.needsAuthorization = false;
        call.ungated = true;
        const HttpAnswer answer = co_await send(call, serialized(body), addressOf(kRefreshPath, version));
        if (answer.status == 401)
            co_return Renewal{Renewal::Outcome::refused, {}, false};
        const json::value parsed = parseBody(answer.body);
        if (parsed.is_null())
            co_return Renewal{Renewal::Outcome::refused, {}, false};
        if (!parsed.is_object())
            throw TransportError();
        const json::object &data = jsonMap(parsed.as_object(), "data");
        TokenPair renewed{jsonString(data, "access_token"), jsonString(data, "refresh_token")};
        // Blank tokens would be stored and then sent as "Bearer " as if signed in, and one
        // with a line break would add headers of the server's choosing to every call.
        if (!isBearerToken(renewed.accessToken) || !isBearerToken(renewed.refreshToken)) {
            qCWarning(lcApi) << "renewed tokens refused: they are not bearer tokens";
            throw TransportError();
        }
        if (m_onTokensRenewed)
            m_onTokensRenewed(renewed, tokens.refreshToken);
        co_return Renewal{Renewal::Outcome::renewed, std::move(renewed), false};
    } catch (...) {
        co_return Renewal{};
    }
}

QCoro::Task<ApiClient::Renewal> ApiClient::renewTokens(TokenPair tokens, int version)
{
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    if (lifetime->closed)
        co_return Renewal{};
    // A call that still holds a pair renewed meanwhile goes on with the newest pair of
    // its chain; a server that hands the same refresh token back makes no chain.
    TokenPair newest = tokens;
    for (std::size_t step = 0; step <= m_renewed.size(); ++step) {
        const auto next = m_renewed.find(newest.refreshToken);
        if (next == m_renewed.end())
            break;
        newest = next->second;
    }

    if (const auto inFlight = m_renewing.find(newest.refreshToken); inFlight != m_renewing.end()) {
        const std::shared_ptr<PendingRenewal> pending = inFlight->second;
        co_await PendingRenewal::Wait(*pending);
        if (lifetime->closed)
            co_return Renewal{};
        // A copy: QCoro's return_value moves from a non-const lvalue, which would
        // leave the next waiter an empty pair.
        co_return Renewal(pending->result);
    }
    // The session has heard of a refusal once; a late call with that pair just ends.
    if (m_refused.contains(newest.refreshToken))
        co_return Renewal{Renewal::Outcome::refused, {}, true};
    if (newest != tokens)
        co_return Renewal{Renewal::Outcome::renewed, newest, true};

    const auto pending = std::make_shared<PendingRenewal>();
    m_renewing.emplace(tokens.refreshToken, pending);
    Renewal result = co_await refreshTokens(version, tokens);
    if (lifetime->closed) {
        pending->finish(Renewal{});
        co_return Renewal{};
    }
    m_renewing.erase(tokens.refreshToken);
    if (result.outcome == Renewal::Outcome::renewed && result.tokens.refreshToken != tokens.refreshToken)
        m_renewed.insert_or_assign(tokens.refreshToken, result.tokens);
    if (result.outcome == Renewal::Outcome::refused) {
        m_refused.insert(tokens.refreshToken);
        // One sign-out for every call that held the refused pair.
        if (m_onRenewalFailed)
            m_onRenewalFailed(tokens.refreshToken);
    }
    // Nothing of the client past this point: a woken call or the sign-out may end it.
    pending->finish(result);
    co_return result;
}

} // namespace dv
