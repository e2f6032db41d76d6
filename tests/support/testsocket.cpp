/*
 * Wraps a devsim::UdpSocket in an optional that open() fills: it parses the numeric address,
 * creates a socket of its family, asks for destination reports and binds. Failures become
 * std::system_error with the socket layer's codes. The namespace factories build an unopened
 * socket and open it on inNamespace's thread, so the descriptor belongs to that namespace and is
 * then returned with the object.
 */
#include "tests/support/testsocket.h"

#include "discovery/sockets/socketapi.h"
#include "tests/support/testnetwork.h"

#include <algorithm>
#include <system_error>

namespace netlocus::test {

namespace {

devsim::NetAddress addressOf(const std::string& address, std::uint16_t port) {
    // Text that NetAddress::parse rejects throws invalidArgument.
    if (const auto parsed = devsim::NetAddress::parse(address, port))
        return *parsed;
    throw std::system_error(socketerror::invalidArgument, socketErrorCategory(),
                            "not a numeric address: " + address);
}

} // namespace

#ifndef _WIN32
TestSocket TestSocket::inDeviceNamespace(const std::string& address, std::uint16_t port) {
    return inNamespaceNamed(deviceNamespace(), address, port);
}

TestSocket TestSocket::inNamespaceNamed(const std::string& networkNamespace,
                                        const std::string& address, std::uint16_t port) {
    TestSocket socket;
    inNamespace(networkNamespace, [&] { socket.open(address, port); });
    return socket;
}
#endif

TestSocket TestSocket::holding(int family, std::uint16_t port) {
    // Any family other than AF_INET6 falls to IPv4's 0.0.0.0.
    return TestSocket(family == AF_INET6 ? "::" : "0.0.0.0", port);
}

TestSocket::TestSocket(const std::string& address, std::uint16_t port) {
    open(address, port);
}

void TestSocket::open(const std::string& address, std::uint16_t port) {
    const devsim::NetAddress local = addressOf(address, port);
    m_socket.emplace(local.family());
    m_socket->enableDestinationReport();
    m_socket->bind(local);
}

void TestSocket::enableBroadcast() {
    m_socket->setOption(SOL_SOCKET, SO_BROADCAST, 1, "cannot allow broadcasts");
}

void TestSocket::sendTo(const std::string& address, std::uint16_t port,
                        std::span<const std::uint8_t> datagram) const {
    const long sent = m_socket->sendFrom(datagram, addressOf(address, port), nullptr);
    // A negative count is a failure whose code comes from lastSocketError.
    if (sent < 0)
        throw std::system_error(lastSocketError(), socketErrorCategory(),
                                "cannot send to " + address);
    // A partial send, say 1000 of 1200 bytes, is reported as messageTooLong.
    if (static_cast<std::size_t>(sent) != datagram.size())
        throw std::system_error(socketerror::messageTooLong, socketErrorCategory(),
                                "short send to " + address);
}

void TestSocket::sendTo(const std::string& address, std::uint16_t port,
                        std::string_view text) const {
    sendTo(address, port,
           std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<TestSocket::Datagram> TestSocket::receive(std::chrono::milliseconds limit) const {
    WaitEntry wait{m_socket->descriptor(), POLLIN, 0};
    // Zero (timeout) and a negative return (wait failure) both give nothing.
    if (systemSocketApi().wait(std::span(&wait, 1), static_cast<int>(limit.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    // 65536 bytes holds any UDP payload.
    datagram.data.resize(65536);
    const devsim::UdpSocket::Received received = m_socket->receive(datagram.data);
    // The length is clamped to the buffer, so a reported length above 65536 still leaves a valid
    // size.
    datagram.data.resize(std::min(received.length, datagram.data.size()));
    datagram.sender = received.from.text();
    // destination stays empty when the socket reported no destination.
    if (received.to)
        datagram.destination = received.to->hostText();
    return datagram;
}

} // namespace netlocus::test
