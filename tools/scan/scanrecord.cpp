/*
 * Builds a ScanRecord from a reply's device entry: the sender address text is copied in, and the
 * entry's detail and label are moved out.
 */
#include "tools/scan/scanrecord.h"

#include <utility>

namespace netlocus::scan {

ScanRecord scanRecordOf(DeviceEntry entry, std::u16string_view senderAddress,
                        std::chrono::system_clock::time_point received) {
    return {.address = std::u16string(senderAddress),
            .kind = entry.kind,
            .detail = std::move(entry.detail),
            .label = std::move(entry.label),
            .received = received};
}

} // namespace netlocus::scan
