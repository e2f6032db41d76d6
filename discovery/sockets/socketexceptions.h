// The failures of the socket layer, as the endpoint and the search throw them: the system's error
// number with its text, and the bind failure that a search alone swallows.
#pragma once

#include <string>
#include <system_error>

namespace netlocus {

// A socket-layer failure. what() is "<action>: <the system's text for error>", or the system's
// text alone when no action is given; code() and LastError() keep the error number.
class EIdSocketError : public std::system_error {
public:
    explicit EIdSocketError(int error);
    EIdSocketError(int error, const std::string& action);
    int LastError() const { return code().value(); }
};

// The one failure that a search swallows: a socket of the endpoint could not be bound.
class EIdCouldNotBindSocket : public EIdSocketError {
public:
    using EIdSocketError::EIdSocketError;
};

} // namespace netlocus
