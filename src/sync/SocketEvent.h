#pragma once

#include "common/state/AppEnums.h"

namespace dv {

// The realtime events of the agency's channel are the bus's broadcast events: one
// enumeration, in the order their listeners are registered, with the names the server
// sends them under (broadcastEventName, broadcastEventFromName).
using SocketEvent = BroadcastEvent;

} // namespace dv
