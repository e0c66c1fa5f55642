#pragma once

#include "map/PlaceSearchResult.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace dv {

// The ".env" setting of the geocoder's base address; "search.php" is asked under it.
inline constexpr const char16_t *kEnvPlaceSearchBaseUrl = u"PLACE_SEARCH_BASE_URL";

// One search of the geocoder on a network manager of its own: no token and no header of
// ours, TLS verified, the answer read through a bounded buffer and cut at kLargestAnswer.
class PlaceSearchClient {
public:
    static constexpr qint64 kLargestAnswer = 2 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;
    // The places a search asks for, and all it keeps of a longer answer.
    static constexpr int kResultLimit = 5;

    // The base address of the ".env" setting unless one is given.
    explicit PlaceSearchClient(QString baseUrl = {});
    ~PlaceSearchClient();
    PlaceSearchClient(const PlaceSearchClient &) = delete;
    PlaceSearchClient &operator=(const PlaceSearchClient &) = delete;

    // GET <base>/search.php?format=json&accept-language=fa&addressdetails=1&limit=<kResultLimit>&q=<text>
    QUrl searchAddress(const QString &text) const;
    // The places in the geocoder's order; an answer without a body is no place. None when
    // the search failed: no address, no connection, an error status, or an answer that
    // is not a list of places.
    QCoro::Task<std::optional<std::vector<PlaceSearchResult>>> search(QString text);

    // The first `limit` places of an answer's body; none when it is not a list of places.
    // Reading stops there: the rest of a longer list is neither kept nor read, so a
    // geocoder that ignores the limit costs the interface thread no more than five places.
    static std::optional<std::vector<PlaceSearchResult>> readAnswer(const QByteArray &body, int limit = kResultLimit);

private:
    QString m_base;
    QNetworkAccessManager *m_network;
};

} // namespace dv
