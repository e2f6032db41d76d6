// C-style escapes: how a raw reply is written on the simulator's command line, and how its report
// shows the bytes it receives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus::devsim {

// Reads C-style escapes: \n \r \t \0 \\ \" and \xHH (two hexadecimal digits). Throws
// tools::UsageError for any other escape or a backslash at the end.
std::vector<std::uint8_t> unescape(std::string_view text);

// The opposite, for the report: printable ASCII as it is (with \\ and \"), everything else as the
// escapes above, so that every line of the report is one line of plain ASCII.
std::string escape(std::span<const std::uint8_t> bytes);

} // namespace netlocus::devsim
