#include "map/PlaceSearchService.h"

#include "map/PlaceSearchClient.h"

#include <memory>

namespace dv {

QCoro::Task<std::optional<std::vector<PlaceSearchResult>>> PlaceSearchService::search(QString text) const
{
    // The client lives in the coroutine's frame until its answer has come.
    auto client = std::make_unique<PlaceSearchClient>(m_base);
    co_return co_await client->search(std::move(text));
}

} // namespace dv
