/*
 * Builds EIdSocketError on the platform's socket category, so code() keeps the number and what()
 * gets the system's text.
 */
#include "discovery/sockets/socketexceptions.h"

#include "discovery/sockets/socketplatform.h"

namespace netlocus {

EIdSocketError::EIdSocketError(int error)
    : std::system_error(error, socketErrorCategory()) {}

EIdSocketError::EIdSocketError(int error, const std::string& action)
    : std::system_error(error, socketErrorCategory(), action) {}

} // namespace netlocus
