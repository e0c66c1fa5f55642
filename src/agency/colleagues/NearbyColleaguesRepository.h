#pragma once

#include "agency/colleagues/NearbyColleaguesApi.h"

#include <functional>

namespace dv {

// The nearby colleagues, straight from the server: nothing of them is stored.
class NearbyColleaguesRepository {
public:
    using TokenSource = std::function<TokenPair()>;

    NearbyColleaguesRepository(ApiClient &client, TokenSource tokens) : m_api(client), m_tokens(std::move(tokens)) {}

    // One page (from 1) around the point, in the server's order and size; empty when
    // the server gave none.
    QCoro::Task<std::vector<NearbyColleague>> fetch(int page, double lat, double lng);

private:
    NearbyColleaguesApi m_api;
    TokenSource m_tokens;
};

} // namespace dv
