/*
 * Builds the byte, UTF-16 and socket-address values that tests compare with what the endpoint
 * handles. Each helper copies its input one element at a time or parses it with inet_pton.
 */
#include "tests/support/testvalues.h"

#include <cstring>
#include <stdexcept>

namespace netlocus::test {

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Each char becomes one UTF-16 unit, so this keeps its meaning only for ASCII text.
std::u16string wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

sockaddr_storage socketAddress(const std::string& text, std::uint16_t port) {
    sockaddr_storage storage{};
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    // The IPv4 form is tried first, and the fields of the storage that the copy leaves untouched
    // stay zero.
    if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&storage, &v4, sizeof v4);
    } else if (::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&storage, &v6, sizeof v6);
    } else {
        throw std::invalid_argument("not an IP address: " + text);
    }
    return storage;
}

} // namespace netlocus::test
