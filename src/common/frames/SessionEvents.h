#pragma once

namespace dv {

class PageEventRegistry;

// What the page frames need of the session object: whether the realtime channel is
// connected, whether a realtime event's long store work is under way, and the session's
// page-event registry. The session object implements it and is provided above every
// screen.
class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    virtual bool isRealtimeConnected() const = 0;
    // Changes come as kStoreWorkChangedEvent.
    virtual bool isStoreWorkUnderWay() const { return false; }
    virtual PageEventRegistry &pageEvents() = 0;
};

} // namespace dv
