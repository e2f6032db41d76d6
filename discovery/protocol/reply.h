// Turns one datagram received on the discovery port into a device entry, ignores it or rejects it.
// Pure: the bytes and the sender's address text go in, one result comes out; nothing is kept
// between calls and nothing is touched on the way.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace netlocus {

// Stored as these integers in a list item's Tag.
enum class DeviceKind : int { KnxServer = 0, VoiceControl = 1 };

struct DeviceEntry {
    std::u16string label; // "<address> [KNX Hubline Server <detail>]" and its three siblings
    DeviceKind kind = DeviceKind::KnxServer;
    std::u16string detail; // what line 1 holds after its first blank, as the label shows it

    friend bool operator==(const DeviceEntry&, const DeviceEntry&) = default;
};

// A datagram that is not meant for us (line 0 does not begin with "Here I am"): quietly nothing.
struct ReplyIgnored {
    friend bool operator==(const ReplyIgnored&, const ReplyIgnored&) = default;
};

// A reply that fails on the way (no line at all, or a "Here I am # " number that is no integer),
// with the reason.
struct ReplyRejection {
    std::string reason;

    friend bool operator==(const ReplyRejection&, const ReplyRejection&) = default;
};

using ReplyResult = std::variant<DeviceEntry, ReplyIgnored, ReplyRejection>;

// What a label holds between the address and the detail: " [KNX Hubline Server" or
// " [Orvel-Speakline".
std::u16string_view labelKindText(DeviceKind kind);

ReplyResult handleReply(std::span<const std::uint8_t> datagram, std::u16string_view senderAddress);

} // namespace netlocus
