// Recognises the second answer of a device that heard the same probe on two interfaces (Wi-Fi and
// cable into one LAN): a datagram that repeats, byte for byte and from the same sender address
// and port, one that arrived on another interface since the last search began. Repeats on the
// same interface are real replies and always pass.
//
// Pure and single-threaded: the endpoint asks it on the UI thread for each datagram, and the
// search clears it. What it remembers is bounded; once full it remembers nothing more, so a flood
// can cost memory only up to the bound and at worst lets a repeat through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace netlocus {

class RepeatedReplyFilter {
public:
    // The most datagrams remembered per search, and the most bytes of them.
    static constexpr std::size_t maximumRemembered = 4096;
    static constexpr std::size_t maximumRememberedBytes = 1024 * 1024;

    // False when the datagram repeats one that came in on another interface; true otherwise,
    // after remembering it. Interface 0 (not known) always passes and is not remembered.
    bool admit(std::u16string_view sender, std::uint16_t senderPort,
               std::span<const std::uint8_t> datagram, unsigned arrivalInterface);
    // Forgets everything: a new search begins.
    void clear();

    std::size_t rememberedCount() const { return m_firstArrival.size(); }

private:
    // The datagram's sender and bytes, as one key.
    std::unordered_map<std::string, unsigned> m_firstArrival; // key -> interface index
    std::size_t m_rememberedBytes = 0;
};

} // namespace netlocus
