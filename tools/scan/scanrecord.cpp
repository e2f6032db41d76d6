#include "scanrecord.h"

#include <variant>

namespace netlocus::scan {

namespace {

// The detail inside `label`: after the address, the kind text and a blank, up to the final "]".
std::u16string detailOfLabel(std::u16string_view label, std::size_t addressLength,
                             DeviceKind kind) {
    const std::size_t detailStart = addressLength + labelKindText(kind).size() + 1;
    if (label.size() <= detailStart)
        return {};
    return std::u16string(label.substr(detailStart, label.size() - detailStart - 1));
}

} // namespace

ScanOutcome scanOutcomeFor(std::span<const std::uint8_t> datagram,
                           std::u16string_view senderAddress,
                           std::chrono::system_clock::time_point received) {
    ReplyResult result = handleReply(datagram, senderAddress);
    if (const auto* rejection = std::get_if<ReplyRejection>(&result))
        return RejectedReply{rejection->reason};
    auto* entry = std::get_if<DeviceEntry>(&result);
    if (entry == nullptr)
        return IgnoredReply{};
    ScanRecord record;
    record.address = senderAddress;
    record.kind = entry->kind;
    record.detail = detailOfLabel(entry->label, senderAddress.size(), entry->kind);
    record.label = std::move(entry->label);
    record.received = received;
    return record;
}

} // namespace netlocus::scan
