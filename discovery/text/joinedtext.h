// Names put into one line of a message: "eth0, wlan0".
#pragma once

#include <span>
#include <string>

namespace netlocus {

// The parts in their order, each after the first following ", "; empty for no parts.
std::string joinedWithCommas(std::span<const std::string> parts);

} // namespace netlocus
