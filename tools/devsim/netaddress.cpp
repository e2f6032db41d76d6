#include "tools/devsim/netaddress.h"

#include <charconv>
#include <cstring>

namespace netlocus::devsim {

namespace {

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

socklen_t NetAddress::length() const {
    return family() == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

std::uint16_t NetAddress::port() const {
    if (family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
}

void NetAddress::setPort(std::uint16_t port) {
    if (family() == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
}

bool NetAddress::isLimitedBroadcast() const {
    return family() == AF_INET && reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr.s_addr ==
                                      htonl(INADDR_BROADCAST);
}

std::string NetAddress::hostText() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text,
                    sizeof text);
    return text;
}

std::string NetAddress::text() const {
    const std::string port = std::to_string(this->port());
    if (family() != AF_INET6)
        return hostText() + ":" + port;
    // Appended in turn rather than as "[" + hostText(): with optimisation, GCC 12 warns falsely
    // of overlapping copies (-Wrestrict) in std::string's operator+ for a text before a
    // temporary string (GCC bug 105329).
    std::string text = "[";
    text += hostText();
    text += "]:";
    text += port;
    return text;
}

std::optional<NetAddress> NetAddress::parse(std::string_view text, std::uint16_t defaultPort) {
    std::string host(text);
    std::uint16_t port = defaultPort;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = std::string(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            const auto parsed = rest.front() == ':' ? parsePort(rest.substr(1)) : std::nullopt;
            if (!parsed)
                return std::nullopt;
            port = *parsed;
        }
    } else if (const auto colon = text.find(':');
               colon != std::string_view::npos &&
               text.find(':', colon + 1) == std::string_view::npos) {
        // One colon: IPv4 with a port. More than one: a bare IPv6 address.
        host = std::string(text.substr(0, colon));
        const auto parsed = parsePort(text.substr(colon + 1));
        if (!parsed)
            return std::nullopt;
        port = *parsed;
    }

    NetAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        std::memset(&address.storage, 0, sizeof address.storage);
        ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
        v6->sin6_family = AF_INET6;
    } else {
        return std::nullopt;
    }
    address.setPort(port);
    return address;
}

NetAddress NetAddress::any(int family, std::uint16_t port) {
    NetAddress address;
    if (family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_any;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
    }
    address.setPort(port);
    return address;
}

} // namespace netlocus::devsim
