// The record of one socket of the endpoint, as its read and error events see it.
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <string>

namespace netlocus {

enum class TIdIPVersion { Id_IPv4, Id_IPv6 };

// PeerIP, PeerPort and IPVersion describe the sender of the datagram whose read event runs now,
// or ran last: each datagram carries its own sender, and the UI thread writes it here just before
// that datagram's read event.
struct TIdSocketHandle {
    int Family = AF_INET;                           // the socket's own family, AF_INET or AF_INET6
    TIdIPVersion IPVersion = TIdIPVersion::Id_IPv4; // the sender's
    std::string IP;                                 // local address: "0.0.0.0" or "::"
    std::uint16_t Port = 0;                         // local port
    SocketHandle Handle = invalidSocket;            // the socket; invalidSocket while closed
    bool BroadcastEnabled = false;
    std::u16string PeerIP; // sender address text, "192.0.2.15" or "2001:DB8:0:0:0:0:0:2"
    std::uint16_t PeerPort = 0;
};

} // namespace netlocus
