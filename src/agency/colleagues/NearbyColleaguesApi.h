#pragma once

#include "agency/colleagues/NearbyColleague.h"
#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// The server's "colleague" path over the one API client: the agents of other agencies
// near a point, a page at a time, nearest first.
class NearbyColleaguesApi {
public:
    explicit NearbyColleaguesApi(ApiClient &client) : m_client(client) {}

    // GET "colleague" with lat, lng and page. None when the call failed (the client has
    // told why), "data" is missing or null, or it is not a list of colleagues.
    QCoro::Task<std::optional<std::vector<NearbyColleague>>> fetchPage(TokenPair tokens, double lat, double lng,
                                                                       int page);
    // The colleagues of an answer envelope; none when "data" is no list of them.
    static std::optional<std::vector<NearbyColleague>> readReply(const Envelope &envelope);

private:
    ApiClient &m_client;
};

} // namespace dv
