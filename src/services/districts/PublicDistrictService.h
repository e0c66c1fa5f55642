#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"
#include "services/files/PublicAd.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The two calls of the server's public district list.
class PublicDistrictApi {
public:
    explicit PublicDistrictApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer add(TokenPair tokens, QString title, QString cityId);
    // The city id as one path segment: none for "." or "..", the empty id asked as it is.
    Answer listOf(TokenPair tokens, QString cityId);

private:
    ApiClient &m_client;
};

// The public districts of a city, read from the server at every call: they are never
// stored locally. A broken district fails the call whole; the user is told.
class PublicDistrictService {
public:
    using TokenSource = std::function<TokenPair()>;

    PublicDistrictService(ApiSession &session, TokenSource tokens);

    // Empty when the call failed, the answer had no list or a district in it is broken.
    QCoro::Task<std::vector<PublicDistrict>> listByCity(QString cityId);
    // The title goes as typed.
    QCoro::Task<std::optional<PublicDistrict>> add(QString cityId, QString title);

private:
    ApiSession &m_session;
    TokenSource m_tokens;
};

} // namespace dv
