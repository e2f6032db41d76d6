// Numeric IPv4 and IPv6 socket addresses as the simulator's command line and report write them:
// "192.0.2.3", "192.0.2.3:2198", "2001:db8::3", "[2001:db8::3]:2198".
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace netlocus::devsim {

struct NetAddress {
    sockaddr_storage storage{};

    int family() const { return storage.ss_family; }
    socklen_t length() const;
    std::uint16_t port() const;
    void setPort(std::uint16_t port);
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
    bool isLimitedBroadcast() const;

    // "192.0.2.3" or "2001:db8::3".
    std::string hostText() const;
    // "192.0.2.3:2198" or "[2001:db8::3]:2198".
    std::string text() const;

    // Parses an address with an optional port; `defaultPort` when it has none. Nothing for a text
    // that is neither.
    static std::optional<NetAddress> parse(std::string_view text, std::uint16_t defaultPort);
    static NetAddress any(int family, std::uint16_t port);
};

} // namespace netlocus::devsim
