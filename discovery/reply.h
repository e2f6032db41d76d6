// Turns one datagram received on the discovery port into a device entry, or rejects it. Pure: the
// bytes and the sender's address text go in, an entry or a rejection comes out; nothing is kept
// between calls and nothing is touched on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace netlocus {

// Stored as these integers in a list item's Tag.
enum class DeviceKind : int { KnxServer = 0, VoiceControl = 1 };

struct DeviceEntry {
    std::u16string label; // "<address> [KNX Hubline Server <detail>]" and its three siblings
    DeviceKind kind = DeviceKind::KnxServer;

    friend bool operator==(const DeviceEntry&, const DeviceEntry&) = default;
};

// A reply that fails on the way (no line at all, or a "Here I am # " number that is no integer).
// It is thrown rather than returned so that it reaches the endpoint's error event.
class ReplyRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the entry for an accepted reply and nothing for a datagram that is quietly ignored
// (line 0 does not begin with "Here I am"); throws ReplyRejected for the two failures above.
std::optional<DeviceEntry> handleReply(std::span<const std::uint8_t> datagram,
                                       std::u16string_view senderAddress);

} // namespace netlocus
