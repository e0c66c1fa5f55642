#include "agency/colleagues/NearbyColleaguesRepository.h"

namespace dv {

QCoro::Task<std::vector<NearbyColleague>> NearbyColleaguesRepository::fetch(int page, double lat, double lng)
{
    // A named pair: g++ 12 destroys a temporary made inside a co_await expression twice.
    TokenPair tokens = m_tokens ? m_tokens() : TokenPair{};
    auto colleagues = co_await m_api.fetchPage(std::move(tokens), lat, lng, page);
    co_return colleagues ? std::move(*colleagues) : std::vector<NearbyColleague>{};
}

} // namespace dv
