// A plain UDP socket for the other end of an endpoint test: a device in the harness's device
// namespace, or a rival holder of the discovery port in the host namespace. It reports the
// destination address of what it receives, so a test can see that a probe went to
// 255.255.255.255.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace netlocus::test {

class TestSocket {
public:
    // Binds `address` (numeric IPv4 or IPv6) and `port` in the device namespace.
    static TestSocket inDeviceNamespace(const std::string& address, std::uint16_t port);
    // Binds `address` and `port` in the named namespace (the second device namespace ...).
    static TestSocket inNamespaceNamed(const std::string& networkNamespace,
                                       const std::string& address, std::uint16_t port);
    // Binds `address` and `port` here, in the calling thread's namespace.
    TestSocket(const std::string& address, std::uint16_t port);
    ~TestSocket();
    TestSocket(TestSocket&& other) noexcept;
    TestSocket& operator=(TestSocket&&) = delete;
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    // Sends one datagram; throws std::system_error when it cannot.
    void sendTo(const std::string& address, std::uint16_t port,
                std::span<const std::uint8_t> datagram) const;
    void sendTo(const std::string& address, std::uint16_t port, std::string_view text) const;

    struct Datagram {
        std::vector<std::uint8_t> data;
        std::string sender;      // "192.0.2.1:2198"
        std::string destination; // "255.255.255.255"

        std::string text() const { return {data.begin(), data.end()}; }
    };
    // The next datagram, or nothing if none arrives within `limit`.
    std::optional<Datagram>
    receive(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

private:
    TestSocket() = default;
    void open(const std::string& address, std::uint16_t port);

    int m_family = 0;
    int m_socket = -1;
};

} // namespace netlocus::test
