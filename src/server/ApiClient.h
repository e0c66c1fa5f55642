#pragma once

#include "server/TokenPair.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace dv {

class RealtimeChannel;

// The answer envelope of the agency server: statusCode, message, data, timestamp.
using Envelope = boost::json::object;

// One call of the REST interface: its path and, where the call needs them, the version,
// the method ("GET", "POST", "PUT" or "DELETE"), the body, the query and the caller's
// account's pair (empty when nobody is signed in). Built in one expression:
//     co_await client.request(ApiRequest(QStringLiteral("initial/sync"), tokens)
//                                 .withMethod(QStringLiteral("GET")).withQuery(std::move(query)));
// It is a class with a constructor, not an aggregate for designated initialisers: g++ 12
// destroys the members of an aggregate temporary built inside a co_await expression twice.
struct ApiRequest {
    explicit ApiRequest(QString callPath, TokenPair callTokens = {})
        : path(std::move(callPath))
        , tokens(std::move(callTokens))
    {
    }

    ApiRequest withVersion(int value) &&
    {
        version = value;
        return std::move(*this);
    }
    ApiRequest withMethod(QString value) &&
    {
        method = std::move(value);
        return std::move(*this);
    }
    ApiRequest withData(boost::json::object value) &&
    {
        data = std::move(value);
        return std::move(*this);
    }
    ApiRequest withQuery(boost::json::object value) &&
    {
        query = std::move(value);
        return std::move(*this);
    }
    // The memory the answer is parsed into, for a large answer that is read once and
    // dropped whole (a pool frees it at once instead of value by value).
    ApiRequest withAnswerStorage(boost::json::storage_ptr value) &&
    {
        answerStorage = std::move(value);
        return std::move(*this);
    }

    QString path;
    int version = 1;
    QString method = QStringLiteral("POST");
    boost::json::object data;
    boost::json::object query;
    TokenPair tokens;
    boost::json::storage_ptr answerStorage;
};

// The one road to the agency server's REST interface. A call gets the envelope or
// nothing; every failure has already been told to onMessage, and no exception leaves
// request(). Calls may overlap: each keeps its own tokens and its own repeat, but calls
// refused with one pair share one renewal of it.
//
// Lifetime: destroying the client ends every call still under way with nothing, at
// once and without a text or a callback, so nobody waits for ever on a dead client.
class ApiClient {
public:
    // The texts shown for failures.
    static constexpr QStringView kOfflineText = u"لطفا از اتصال دستگاه خود به اینترنت مطمئن شوید.";
    static constexpr QStringView kConnectionErrorText = u"خطایی در ارتباط با سرور رخ داد (کد 101)";

    // Bounds on one answer; going past either ends the call as a connection failure.
    struct Limits {
        // Far above the largest real answer (the first download's pages are much smaller).
        qint64 maxAnswerBytes = 64 * 1024 * 1024;
        // Silence, not total time: a slow answer that keeps coming is never cut.
        int transferTimeoutMs = 60 * 1000;
    };

    // What a renewal of a token pair came to.
    struct Renewal {
        enum class Outcome {
            renewed,    // tokens holds the new pair
            refused,    // the server no longer knows the pair
            unreadable, // no answer or a broken one: a fault of the moment, not a refusal
        };
        Outcome outcome = Outcome::unreadable;
        TokenPair tokens;
        // The pair came from a renewal that had ended before this one was asked for:
        // the tokens-renewed callback ran then, not now.
        bool earlier = false;
    };

    // Each callback says which account's pair it is about, as a late answer may arrive
    // after the signed-in account has changed: the refused pair's refresh token, or the
    // new pair with the refresh token it replaces.
    using RenewalFailedCallback = std::function<void(const QString &refusedRefreshToken)>;
    using TokensRenewedCallback = std::function<void(const TokenPair &renewed, const QString &spentRefreshToken)>;
    // An answer's timestamp with the session its call started in (see sessionTag).
    using TimestampCallback = std::function<void(std::optional<qint64> timestamp, quint64 session)>;

    // The base address is read from the ".env" setting API_BASE_URL when none is given.
    ApiClient(RenewalFailedCallback onRenewalFailed, TokensRenewedCallback onTokensRenewed,
              const RealtimeChannel *realtime, QString baseUrl = {});
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    QCoro::Task<std::optional<Envelope>> request(ApiRequest call);
    // What a call gives that is not sent, as one whose path could not be built: nothing.
    static QCoro::Task<std::optional<Envelope>> notSent();

    // Renews a pair, shared with every call holding the same refresh token: a renewal
    // in flight is awaited rather than sent again, and a pair renewed earlier in this
    // run gives the newest pair it led to (a server that rotates refresh tokens refuses
    // a spent one). Shows no text. The tokens-renewed callback runs once per new pair,
    // the renewal-failed callback once per refused pair, however many calls held it.
    QCoro::Task<Renewal> renewTokens(TokenPair tokens, int version = 1);

    // The paths that pass while the realtime channel is down, in their fixed order.
    static const QStringList &ungatedPaths();
    static bool isUngated(const QString &path);
    // Every path but those naming "province" or "version" carries the bearer token.
    static bool needsAuthorization(const QString &path);
    // Whether a token may stand after "Bearer ": ASCII letters, digits and "-._~+/", then
    // only "=" padding, never empty. Anything else, a line break above all, would be sent
    // as part of the header or as a header of its own.
    static bool isBearerToken(QStringView token);

    QString baseUrl() const { return m_baseUrl; }
    // The address of a call: base, "v<version>/", the path with doubled slashes folded,
    // then the URL-encoded query.
    QUrl addressOf(const QString &path, int version, const boost::json::object &query = {}) const;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // The connection pool, shared with the part transfers of uploads (which carry no
    // bearer token of their own). Its transfers end when the client is destroyed.
    QNetworkAccessManager &network() { return m_network; }

    std::function<void(const QString &text)> onMessage;
    TimestampCallback onTimestamp;
    // Which session a call belongs to: read as the call starts and handed back with its
    // answer's timestamp, so that the owner can drop the answer of a session that has
    // ended meanwhile. Unset: every call belongs to session 0.
    std::function<quint64()> sessionTag;
    // Tests only: runs as each transfer's reply is made, before it starts, so that a test
    // can hold the interface thread there or at the reply's signals and see the bounds of
    // the answer hold however late this thread runs on.
    std::function<void(QNetworkReply &reply)> afterReplyMade;
    // Tests only: runs once the transfer has started, before its read buffer is bounded.
    std::function<void(QNetworkReply &reply)> afterTransferStarted;

private:
    struct Call;
    struct HttpAnswer;
    struct PendingRenewal;
    struct Lifetime {
        bool closed = false;
    };

    QCoro::Task<HttpAnswer> send(Call call, QByteArray body, QUrl url);
    std::optional<Envelope> readAnswer(const Call &call, const HttpAnswer &answer);
    // One renewal on the wire: POST "auth/refresh" without a bearer token.
    QCoro::Task<Renewal> refreshTokens(int version, TokenPair tokens);
    void showMessage(const QString &text) const;

    QString m_baseUrl;
    Limits m_limits;
    QNetworkAccessManager m_network;
    const RealtimeChannel *m_realtime = nullptr;
    RenewalFailedCallback m_onRenewalFailed;
    TokensRenewedCallback m_onTokensRenewed;
    // Calls hold it, not the client, so they can tell after a wait that it is gone.
    std::shared_ptr<Lifetime> m_lifetime = std::make_shared<Lifetime>();
    // Renewals on the wire, by the refresh token they spend.
    std::map<QString, std::shared_ptr<PendingRenewal>> m_renewing;
    // Refresh token spent -> the pair it gave, for calls that still hold the old pair.
    std::map<QString, TokenPair> m_renewed;
    // Refresh tokens the server refused.
    std::set<QString> m_refused;
};

} // namespace dv
