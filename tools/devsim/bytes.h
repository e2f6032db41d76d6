// The bytes the simulator sends and the way its report shows the bytes it receives.
#pragma once

#include "options.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus::devsim {

// A device's reply: "Here I am", LF, then "KNX" or "SL", a blank and the detail. Without a detail,
// a KNX server's second line is "KNX" alone and a voice-control device's is "SL " (the blank
// marks the kind).
std::vector<std::uint8_t> deviceReply(DeviceKind kind, std::string_view detail);

// Reads C-style escapes: \n \r \t \0 \\ \" and \xHH (two hexadecimal digits). Throws UsageError
// for any other escape or a backslash at the end.
std::vector<std::uint8_t> unescape(std::string_view text);

// The opposite, for the report: printable ASCII as it is (with \\ and \"), everything else as the
// escapes above, so that every line of the report is one line of plain ASCII.
std::string escape(std::span<const std::uint8_t> bytes);

} // namespace netlocus::devsim
