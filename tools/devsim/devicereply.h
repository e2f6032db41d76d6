// The reply a simulated device sends to a probe.
#pragma once

#include "discovery/protocol/reply.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace netlocus::devsim {

// A device's reply: "Here I am", LF, then "KNX" or "SL", a blank and the detail. Without a detail,
// a KNX server's second line is "KNX" alone and a voice-control device's is "SL " (the blank
// marks the kind).
std::vector<std::uint8_t> deviceReply(DeviceKind kind, std::string_view detail);

} // namespace netlocus::devsim
