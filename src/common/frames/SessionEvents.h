#pragma once

namespace dv {

class PageEventRegistry;

// What the page frames need of the session object: whether the realtime channel is
// connected and the session's page-event registry. The session object implements it
// and is provided above every screen.
class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    virtual bool isRealtimeConnected() const = 0;
    virtual PageEventRegistry &pageEvents() = 0;
};

} // namespace dv
