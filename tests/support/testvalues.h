// Values that tests write as text: the bytes of a datagram, the socket address of a sender and
// the sender's address as the endpoint's events carry it.
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus::test {

// The bytes of `text`, one per character, NULs and high bytes included.
std::vector<std::uint8_t> bytes(std::string_view text);

// ASCII text, such as an address, as the UTF-16 text of the endpoint's events.
std::u16string wide(std::string_view ascii);

// "192.0.2.15" or "2001:db8::2" with `port`, as the socket layer reports a sender. Throws
// std::invalid_argument when `text` is no IP address.
sockaddr_storage socketAddress(const std::string& text, std::uint16_t port = 0);

} // namespace netlocus::test
