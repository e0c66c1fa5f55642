#pragma once

#include "server/RealtimeChannel.h"

namespace dv::test {

// The realtime service as the API client sees it: joined or not, as the test says.
class FakeRealtimeChannel : public RealtimeChannel {
public:
    explicit FakeRealtimeChannel(bool joined = true) : joined(joined) {}
    bool isJoined() const override { return joined; }

    bool joined;
};

} // namespace dv::test
