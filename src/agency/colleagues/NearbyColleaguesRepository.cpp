#include "agency/colleagues/NearbyColleaguesRepository.h"

namespace dv {

QCoro::Task<std::vector<NearbyColleague>> NearbyColleaguesRepository::fetch(int page, double lat, double lng)
{
    auto colleagues = co_await m_api.fetchPage(m_tokens ? m_tokens() : TokenPair{}, lat, lng, page);
    co_return colleagues ? std::move(*colleagues) : std::vector<NearbyColleague>{};
}

} // namespace dv
