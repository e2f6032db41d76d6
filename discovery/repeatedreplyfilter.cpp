/*
 * Maps each sender, port and datagram key to the interface it first arrived on. admit rejects that
 * key when it comes from another interface, and stores new keys while both bounds allow. clear
 * resets both the map and the byte count.
 */
#include "repeatedreplyfilter.h"

namespace netlocus {

namespace {

// The sender's length first, so that no sender and datagram run into another pair's key.
std::string keyOf(std::u16string_view sender, std::uint16_t senderPort,
                  std::span<const std::uint8_t> datagram) {
    std::string key;
    // The key holds the length, the UTF-16 units and the port as big-endian 16-bit pairs, then the
    // datagram bytes.
    key.reserve(2 + sender.size() * 2 + 2 + datagram.size());
    const auto put16 = [&key](unsigned value) {
        key.push_back(static_cast<char>(value >> 8));
        key.push_back(static_cast<char>(value & 0xFF));
    };
    put16(static_cast<unsigned>(sender.size()));
    for (const char16_t unit : sender)
        put16(unit);
    put16(senderPort);
    key.append(datagram.begin(), datagram.end());
    return key;
}

} // namespace

bool RepeatedReplyFilter::admit(std::u16string_view sender, std::uint16_t senderPort,
                                std::span<const std::uint8_t> datagram, unsigned arrivalInterface) {
    if (arrivalInterface == 0)
        return true;
    std::string key = keyOf(sender, senderPort, datagram);
    // A known key passes only on its first interface, because a repeat on the same interface is a
    // real reply.
    if (const auto known = m_firstArrival.find(key); known != m_firstArrival.end())
        return known->second == arrivalInterface;
    // Once either bound is reached, the key is not stored but still passes.
    const bool full = m_firstArrival.size() >= maximumRemembered ||
                      m_rememberedBytes + key.size() > maximumRememberedBytes;
    if (!full) {
        m_rememberedBytes += key.size();
        m_firstArrival.emplace(std::move(key), arrivalInterface);
    }
    return true;
}

void RepeatedReplyFilter::clear() {
    m_firstArrival.clear();
    m_rememberedBytes = 0;
}

} // namespace netlocus
