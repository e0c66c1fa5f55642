#pragma once

namespace dv {

// What the API client needs of the realtime service: whether its socket is there and
// the server has accepted the join. Gated calls go out only while this holds.
class RealtimeChannel {
public:
    virtual ~RealtimeChannel() = default;
    virtual bool isJoined() const = 0;
};

} // namespace dv
