#include "PendingRouteResult.h"

namespace dv {

std::optional<PendingRouteResult> &pendingRouteResult()
{
    static std::optional<PendingRouteResult> slot;
    return slot;
}

} // namespace dv
