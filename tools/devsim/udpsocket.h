// A UDP socket of the simulator, closed on destruction. Failures throw std::system_error whose
// text names what was tried and the system's reason ("cannot bind 0.0.0.0:2198: Address already
// in use").
#pragma once

#include "discovery/sockets/socketplatform.h"
#include "discovery/sockets/uniquehandle.h"
#include "tools/devsim/netaddress.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace netlocus::devsim {

class UdpSocket {
public:
    // Nothing when the system does not offer `family` at all.
    static std::optional<UdpSocket> tryCreate(int family);
    explicit UdpSocket(int family);

    SocketHandle descriptor() const { return m_descriptor.get(); }
    int family() const { return m_family; }
    void bind(const NetAddress& address);
    void setOption(int level, int name, int value, const char* what);

    // Sends one datagram to `to`, from the local address `source` when one is given; the length
    // sent, or -1 with lastSocketError().
    long sendFrom(std::span<const std::uint8_t> datagram, const NetAddress& to,
                  const NetAddress* source) const;

    struct Received {
        // The datagram's real length, even when it did not fit; Windows tells only that it did
        // not, and then it is the buffer's size.
        std::size_t length = 0;
        NetAddress from;
        std::optional<NetAddress> to; // the destination address, where the system reports it
    };
    // Reads one datagram; call after enableDestinationReport() to learn where it was sent.
    Received receive(std::span<std::uint8_t> buffer) const;
    void enableDestinationReport();

private:
    explicit UdpSocket(int family, SocketHandle descriptor);

    int m_family;
    UniqueHandle m_descriptor;
};

} // namespace netlocus::devsim
