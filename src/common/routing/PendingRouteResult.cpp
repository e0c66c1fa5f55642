#include "PendingRouteResult.h"

#include "common/routing/RouteHelpers.h"

namespace dv {

namespace {

// The opener's callback with a mark of who put it there, so that the opener clears
// only its own.
struct OwnedResult {
    std::shared_ptr<const int> owner;
    PendingRouteResult callback;
    void operator()(const QVariant &value) const { callback(value); }
};

} // namespace

std::optional<PendingRouteResult> &pendingRouteResult()
{
    static std::optional<PendingRouteResult> slot;
    return slot;
}

std::optional<PendingRouteResult> takePendingRouteResult()
{
    std::optional<PendingRouteResult> taken;
    taken.swap(pendingRouteResult());
    if (taken && !*taken)
        taken.reset();
    return taken;
}

std::function<void()> offerRouteResult(PendingRouteResult callback)
{
    const auto owner = std::make_shared<const int>(0);
    // Without a callback of its own the opener still empties the slot: its page must
    // not hear a callback left there by another.
    if (callback)
        pendingRouteResult() = OwnedResult{owner, std::move(callback)};
    else
        pendingRouteResult().reset();
    return [owner] {
        auto &slot = pendingRouteResult();
        if (slot) {
            if (const auto *mine = slot->target<OwnedResult>(); mine && mine->owner == owner)
                slot.reset();
        }
    };
}

QCoro::Task<> pushRouteForResult(QWidget *context, QString routeName, RouteArguments arguments,
                                 PendingRouteResult callback)
{
    const std::function<void()> release = offerRouteResult(std::move(callback));
    co_await pushRoute(context, std::move(routeName), std::move(arguments));
    release();
}

} // namespace dv
