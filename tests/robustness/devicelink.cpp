/*
 * Implements the device side of the test network. It holds a move-only Socket wrapper, helpers
 * that bind or test UDP port 2198, and DeviceLink, which listens in the device namespace and sends
 * replies from chosen device addresses. It also holds a reader of the kernel's UDP tables and
 * HostLinkDown, which takes the host link down and restores it. Sockets for the device side are
 * created inside inNamespace calls. Failed system calls become std::system_error carrying errno,
 * which discoveryPortFree uses to tell an occupied port from other failures.
 */
#include "devicelink.h"

#include "testnetwork.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace netlocus::test {

namespace {

constexpr std::uint16_t discoveryPort = 2198;

// Must run right after the failing call, before anything else can overwrite errno.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

Socket makeSocket(int family) {
    // SOCK_CLOEXEC keeps the descriptor out of the shells that runCommand starts through
    // std::system.
    const int descriptor = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        fail("cannot create a UDP socket");
    return Socket(descriptor);
}

void bindAny(const Socket& socket, Family family, std::uint16_t port) {
    int rc = -1;
    if (family == Family::IPv4) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        rc = ::bind(socket.descriptor(), reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
    } else {
        // IPV6_V6ONLY limits the bind to IPv6, so an IPv4 holder and an IPv6 holder of port 2198
        // can exist side by side.
        const int on = 1;
        ::setsockopt(socket.descriptor(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_any;
        rc = ::bind(socket.descriptor(), reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
    }
    if (rc != 0)
        fail("cannot bind port " + std::to_string(port));
}

// A socket address for `text` and `port`, IPv4 or IPv6; its length in `length`.
sockaddr_storage socketAddress(std::string_view text, std::uint16_t port, socklen_t& length) {
    // inet_pton needs a NUL-terminated string, which a string_view need not be.
    const std::string address(text);
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        throw std::invalid_argument("not an IP address: " + address);
    }
    return storage;
}

// An IPv4 device address is answered at the host's IPv4 address and an IPv6 one at its IPv6
// address. Without the variable, the code throws.
std::string hostAddressFor(const sockaddr_storage& device) {
    const char* name =
        device.ss_family == AF_INET ? "NETLOCUS_TEST_HOST_IPV4" : "NETLOCUS_TEST_HOST_IPV6";
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is unset: not inside the test network");
    return value;
}

} // namespace

Socket::~Socket() {
    close();
}

Socket::Socket(Socket&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

// The self check keeps a self-move from closing the descriptor it would then keep.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

void Socket::close() {
    // exchange stores -1 before closing, so a later close, or the destructor of a moved-from
    // object, does nothing.
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
}

Socket holdDiscoveryPort(Family family) {
    Socket socket = makeSocket(family == Family::IPv4 ? AF_INET : AF_INET6);
    // With SO_REUSEADDR off, the bind fails with address-in-use whenever someone already holds the
    // port.
    const int off = 0;
    ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
    bindAny(socket, family, discoveryPort);
    return socket;
}

bool discoveryPortFree(Family family) {
    try {
        // The returned socket is a temporary and closes at once, so a successful check leaves the
        // port free again.
        holdDiscoveryPort(family);
        return true;
    } catch (const std::system_error& error) {
        // Only address-in-use counts as taken; any other error propagates to the caller.
        if (error.code() == std::errc::address_in_use)
            return false;
        throw;
    }
}

DeviceLink::DeviceLink() {
    const std::string device = deviceNamespace();
    if (device.empty())
        throw std::runtime_error("this topology has no device namespace");
    // A socket belongs to the namespace it was made in, whichever thread uses it later.
    inNamespace(device, [this] {
        m_listener = makeSocket(AF_INET);
        // Binding the any-address lets datagrams sent to any of the namespace's IPv4 addresses on
        // port 2198 arrive here.
        bindAny(m_listener, Family::IPv4, discoveryPort);
    });
}

std::vector<std::string> DeviceLink::probesSoFar() {
    static constexpr std::string_view marker = "netlocus-test-marker";
    socklen_t targetLength = 0;
    const char* device = std::getenv("NETLOCUS_TEST_DEVICE_IPV4");
    const sockaddr_storage target =
        socketAddress(device ? device : "192.0.2.2", discoveryPort, targetLength);
    // Created outside inNamespace, so the marker leaves from the caller's namespace.
    const Socket sender = makeSocket(AF_INET);
    if (::sendto(sender.descriptor(), marker.data(), marker.size(), 0,
                 reinterpret_cast<const sockaddr*>(&target),
                 targetLength) != static_cast<ssize_t>(marker.size()))
        fail("cannot send the marker to the device side");

    std::vector<std::string> probes;
    for (;;) {
        // The marker is on its way already; the bound only turns a lost marker into a failure.
        pollfd wait{m_listener.descriptor(), POLLIN, 0};
        // Waits up to 10 000 ms; a timeout and a poll error both end in the runtime error.
        if (::poll(&wait, 1, 10'000) <= 0)
            throw std::runtime_error("the marker did not reach the device side");
        // 65536 bytes holds any UDP payload, so recv never cuts a datagram short.
        std::array<char, 65536> buffer;
        const ssize_t length = ::recv(m_listener.descriptor(), buffer.data(), buffer.size(), 0);
        if (length < 0)
            fail("cannot receive on the device side");
        std::string datagram(buffer.data(), static_cast<std::size_t>(length));
        // Datagrams are matched by content; the marker itself is consumed and not returned.
        if (datagram == marker)
            return probes;
        probes.push_back(std::move(datagram));
    }
}

void DeviceLink::sendReply(std::string_view deviceAddress, std::string_view bytes) {
    socklen_t sourceLength = 0;
    // Port 0 lets the kernel choose the source port; only the source address matters.
    const sockaddr_storage source = socketAddress(deviceAddress, 0, sourceLength);
    socklen_t targetLength = 0;
    // The target comes from the source's family before entering the namespace.
    const sockaddr_storage target =
        socketAddress(hostAddressFor(source), discoveryPort, targetLength);
    inNamespace(deviceNamespace(), [&] {
        // Binding the exact device address makes it the datagram's source, which the host then
        // sees as the reply's sender.
        Socket socket = makeSocket(source.ss_family);
        if (::bind(socket.descriptor(), reinterpret_cast<const sockaddr*>(&source), sourceLength) !=
            0)
            fail("cannot bind the device address " + std::string(deviceAddress));
        const ssize_t sent = ::sendto(socket.descriptor(), bytes.data(), bytes.size(), 0,
                                      reinterpret_cast<const sockaddr*>(&target), targetLength);
        if (sent != static_cast<ssize_t>(bytes.size()))
            fail("cannot send a reply from " + std::string(deviceAddress));
    });
}

long discoveryQueueBytes() {
    long total = 0;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the column names
        while (std::getline(lines, line)) {
            // "  sl  local_address rem_address   st tx_queue:rx_queue ...", addresses and
            // queues in hexadecimal.
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            // The local field is hex address:port, so a local field ending in :0896 is port 0x0896
            // = 2198.
            const auto colon = local.rfind(':');
            if (colon == std::string::npos ||
                std::stoul(local.substr(colon + 1), nullptr, 16) != discoveryPort)
                continue;
            // The queues field is tx_queue:rx_queue, and only the rx part after the colon is
            // added; for example, 00000000:000001C0 adds 448.
            total += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
    }
    return total;
}

void runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    // std::system returns the encoded wait status, so any non-zero exit, or a shell that cannot
    // start, throws.
    if (status != 0)
        throw std::runtime_error("'" + command + "' failed with status " + std::to_string(status));
}

HostLinkDown::HostLinkDown() {
    runCommand("ip link set nlveth0 down");
    // Set only after the command succeeds, so restore acts only when the link was really taken
    // down.
    m_down = true;
}

HostLinkDown::~HostLinkDown() {
    try {
        restore();
    } catch (const std::exception&) {
        // The network dies with the test's namespace in any case.
    }
}

void HostLinkDown::restore() {
    if (!m_down)
        return;
    // Cleared before the commands run, so the destructor does not retry a restore that failed part
    // way.
    m_down = false;
    runCommand("ip link set nlveth0 up");
    // Bringing the link up does not bring back the route or the IPv6 address, so both are set
    // again. "replace" succeeds whether or not the entry still exists.
    runCommand("ip route replace default via 192.0.2.2 dev nlveth0");
    runCommand("ip addr replace 2001:db8::1/64 dev nlveth0 nodad");
}

} // namespace netlocus::test
