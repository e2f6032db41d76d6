// The one place where a system error number becomes text for a message.
#pragma once

#include <string>
#include <string_view>

namespace netlocus {

// The system's description of `error` ("Address already in use").
std::string systemErrorText(int error);

// "<action>: <the system's description of error>", the text of every socket-layer failure.
std::string describeFailure(std::string_view action, int error);

} // namespace netlocus
