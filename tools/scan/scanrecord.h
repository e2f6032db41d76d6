// What netlocus-scan makes of one datagram: a record to print, nothing (the window would not list
// it either), or a rejection with its reason. The record carries the label exactly as the window's
// entry for the same datagram, and the parts that the JSON output names one by one.
#pragma once

#include "reply.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace netlocus::scan {

struct ScanRecord {
    std::u16string address; // the sender address text that begins the label
    DeviceKind kind = DeviceKind::KnxServer;
    std::u16string detail;
    std::u16string label;
    std::chrono::system_clock::time_point received;
};

struct IgnoredReply {};

struct RejectedReply {
    std::string reason;
};

using ScanOutcome = std::variant<ScanRecord, IgnoredReply, RejectedReply>;

// The outcome for `datagram` from `senderAddress`, received at `received`.
ScanOutcome scanOutcomeFor(std::span<const std::uint8_t> datagram,
                           std::u16string_view senderAddress,
                           std::chrono::system_clock::time_point received);

} // namespace netlocus::scan
