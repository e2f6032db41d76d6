// What netlocus-scan prints of one reply that the window would list: its entry's label exactly as
// the window's, and the parts that the JSON output names one by one.
#pragma once

#include "discovery/protocol/reply.h"

#include <chrono>
#include <string>
#include <string_view>

namespace netlocus::scan {

struct ScanRecord {
    std::u16string address; // the sender address text that begins the label
    DeviceKind kind = DeviceKind::KnxServer;
    std::u16string detail;
    std::u16string label;
    std::chrono::system_clock::time_point received;
};

// The record of `entry`, the entry for a reply from `senderAddress` received at `received`.
ScanRecord scanRecordOf(DeviceEntry entry, std::u16string_view senderAddress,
                        std::chrono::system_clock::time_point received);

} // namespace netlocus::scan
