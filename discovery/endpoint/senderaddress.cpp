#include "discovery/endpoint/senderaddress.h"

#include <cstring>

namespace netlocus {

namespace {

// Appends `value` in decimal, without leading zeros.
void appendDecimal(std::u16string& text, unsigned value) {
    char16_t digits[3];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        text.push_back(digits[--count]);
}

// Appends `value` in upper-case hexadecimal, without leading zeros ("0" for zero).
void appendHex(std::u16string& text, unsigned value) {
    static constexpr char16_t hexDigits[] = u"0123456789ABCDEF";
    char16_t digits[4];
    int count = 0;
    do {
        digits[count++] = hexDigits[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        text.push_back(digits[--count]);
}

} // namespace

std::u16string senderAddressText(const in_addr& address) {
    // s_addr is in network order, so its bytes in memory are the four numbers in reading order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address.s_addr);
    std::u16string text;
    text.reserve(15);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text.push_back(u'.');
        appendDecimal(text, bytes[i]);
    }
    return text;
}

std::u16string senderAddressText(const in6_addr& address) {
    // inet_ntop would shorten the longest run of zero groups to "::"; labels keep all eight.
    std::u16string text;
    text.reserve(39);
    for (int group = 0; group < 8; ++group) {
        if (group > 0)
            text.push_back(u':');
        const unsigned value =
            (unsigned{address.s6_addr[2 * group]} << 8) | address.s6_addr[2 * group + 1];
        appendHex(text, value);
    }
    return text;
}

SenderRecord senderRecord(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 sender;
        std::memcpy(&sender, &address, sizeof sender);
        return {senderAddressText(sender.sin6_addr), ntohs(sender.sin6_port),
                TIdIPVersion::Id_IPv6};
    }
    sockaddr_in sender;
    std::memcpy(&sender, &address, sizeof sender);
    return {senderAddressText(sender.sin_addr), ntohs(sender.sin_port), TIdIPVersion::Id_IPv4};
}

} // namespace netlocus
