/*
 * Lets a test act as the device side of the harness's network and take the host's link away.
 * DeviceLink keeps a listener in the device namespace; probesSoFar sends a marker from the host to
 * the device and drains the listener up to it, returning everything that arrived before. sendReply
 * sends from a device address to the host address of its family, read from the environment.
 * HostLinkDown takes the link down on construction; restore, or else the destructor, brings back
 * link, default route and IPv6 address.
 */
#include "tests/support/devicelink.h"

#include "tests/support/testnetwork.h"

#include <cstdlib>
#include <stdexcept>

namespace netlocus::test {

namespace {

// The host's address in the family of `deviceAddress`, from the harness.
std::string hostAddressFor(std::string_view deviceAddress) {
    const char* name = deviceAddress.find(':') == std::string_view::npos
                           ? "NETLOCUS_TEST_HOST_IPV4"
                           : "NETLOCUS_TEST_HOST_IPV6";
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is unset: not inside the test network");
    return value;
}

} // namespace

DeviceLink::DeviceLink()
    : m_listener(TestSocket::inDeviceNamespace("0.0.0.0")) {}

std::vector<std::string> DeviceLink::probesSoFar() {
    static constexpr std::string_view marker = "netlocus-test-marker";
    TestSocket("0.0.0.0", 0)
        .sendTo(environment("NETLOCUS_TEST_DEVICE_IPV4", "192.0.2.2"), discoveryPort, marker);
    std::vector<std::string> probes;
    for (;;) {
        // The marker is on its way already; the ceiling only turns a lost marker into a failure.
        const auto datagram = m_listener.receive();
        if (!datagram)
            throw std::runtime_error("the marker did not reach the device side");
        // The marker ends the drain and is not itself returned as a probe.
        if (datagram->text() == marker)
            return probes;
        probes.push_back(datagram->text());
    }
}

void DeviceLink::sendReply(std::string_view deviceAddress, std::string_view bytes) {
    TestSocket::inDeviceNamespace(std::string(deviceAddress), 0)
        .sendTo(hostAddressFor(deviceAddress), discoveryPort, bytes);
}

void runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status != 0)
        throw std::runtime_error("'" + command + "' failed with status " + std::to_string(status));
}

HostLinkDown::HostLinkDown() {
    runCommand("ip link set nlveth0 down");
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
    // Cleared before the commands run, so a failing command is not retried by the destructor.
    m_down = false;
    runCommand("ip link set nlveth0 up");
    // Taking the link down drops the default route and the IPv6 address; "replace" succeeds
    // whether or not they survived, and nodad makes the address usable at once.
    runCommand("ip route replace default via 192.0.2.2 dev nlveth0");
    runCommand("ip addr replace 2001:db8::1/64 dev nlveth0 nodad");
}

} // namespace netlocus::test
