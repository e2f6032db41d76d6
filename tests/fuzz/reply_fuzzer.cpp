// Fuzzes the whole reply path: any datagram of up to 8192 bytes, from an IPv4 or an IPv6 sender,
// must end in an entry whose label keeps its promised shape, in quiet nothing, or in a rejection.
// A "Here I am # " reply must be accepted exactly when a plain model of the integer check accepts
// its number. Any other exception escapes and counts as a crash. Built with libFuzzer by
// scripts/fuzz.sh; the saved inputs are replayed through the same entry point by replay_test.cpp.
#include "discovery/endpoint/senderaddress.h"
#include "discovery/protocol/reply.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using netlocus::DeviceKind;

constexpr std::size_t largestDatagram = 8192;

[[noreturn]] void broken(const char* invariant) {
    std::fprintf(stderr, "reply invariant broken: %s\n", invariant);
    std::abort();
}

void require(bool holds, const char* invariant) {
    if (!holds)
        broken(invariant);
}

// The sender is taken from the datagram itself, so that the saved inputs stay plain datagrams:
// odd sizes come from an IPv6 sender, even sizes from an IPv4 sender.
std::u16string senderFor(std::span<const std::uint8_t> datagram) {
    std::uint8_t address[16] = {};
    const bool ipv6 = datagram.size() % 2 == 1;
    const std::size_t length = ipv6 ? sizeof(in6_addr) : sizeof(in_addr);
    if (!datagram.empty())
        std::memcpy(address, datagram.data(), std::min(length, datagram.size()));
    if (ipv6) {
        in6_addr v6;
        std::memcpy(&v6, address, sizeof v6);
        return netlocus::senderAddressText(v6);
    }
    in_addr v4;
    std::memcpy(&v4, address, sizeof v4);
    return netlocus::senderAddressText(v4);
}

// The first two non-empty pieces between LFs, found the plainest way, byte by byte. Every
// character the grammar looks at is ASCII, so bytes can stand for their characters here.
std::vector<std::string> firstTwoLines(std::span<const std::uint8_t> datagram) {
    std::vector<std::string> lines;
    std::string piece;
    for (const std::uint8_t byte : datagram) {
        if (byte != '\n') {
            piece.push_back(static_cast<char>(byte));
        } else if (!piece.empty()) {
            lines.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty())
        lines.push_back(std::move(piece));
    if (lines.size() > 2)
        lines.resize(2);
    return lines;
}

// The integer check, modelled straight from its grammar on bytes: only what comes before the
// first NUL; blanks; one optional sign; then "0x", "0X", "$", "x" or "X" and 1 or more hex digits
// of which at most 8 follow the leading zeros, or decimal digits whose signed value fits 32 bits;
// nothing after. A byte of 80 or more stands for U+FFFD, which is no digit either.
bool modelIntegerCheck(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto blanks = text.find_first_not_of(' ');
    if (blanks == std::string_view::npos)
        return false;
    text.remove_prefix(blanks);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto allOf = [](std::string_view digits, const char* set) {
        return !digits.empty() && digits.find_first_not_of(set) == std::string_view::npos;
    };
    const auto significant = [](std::string_view digits) {
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            const std::string_view digits = text.substr(prefix.size());
            return allOf(digits, "0123456789abcdefABCDEF") && significant(digits).size() <= 8;
        }
    }
    if (!allOf(text, "0123456789"))
        return false;
    const std::string_view value = significant(text);
    if (value.size() != 10)
        return value.size() < 10;
    return value <=
           (negative ? "2147483648" : "2147483647"); // same length: text order is value order
}

// Line 0's number for the integer check, if line 0 is of the form "Here I am # ".
std::optional<std::string> numberOf(const std::vector<std::string>& lines) {
    constexpr std::string_view numbered = "Here I am # ";
    if (lines.empty() || !lines[0].starts_with(numbered))
        return std::nullopt;
    const std::string rest = lines[0].substr(numbered.size());
    return rest.substr(0, rest.find('-'));
}

std::u16string wireText(std::string_view bytes) {
    std::u16string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte < 0x80 ? char16_t{byte} : u'\uFFFD');
    }
    return text;
}

void checkEntry(const netlocus::DeviceEntry& entry, std::u16string_view sender,
                const std::vector<std::string>& lines) {
    const std::u16string_view label = entry.label;
    require(label.starts_with(sender) && label.substr(sender.size()).starts_with(u" ["),
            "the label begins with the sender address and \" [\"");
    require(label.find(u" [") == sender.size(), "the address is the text before the first \" [\"");
    require(label.ends_with(u']'), "the label ends with \"]\"");

    const bool voiceControl = lines.size() == 2 && lines[1].starts_with("SL ");
    require(entry.kind == (voiceControl ? DeviceKind::VoiceControl : DeviceKind::KnxServer),
            "the kind is voice control exactly when line 1 begins with \"SL \"");

    const std::u16string_view kindText =
        voiceControl ? u" [Orvel-Speakline" : u" [KNX Hubline Server";
    std::u16string detail;
    if (lines.size() == 2) {
        if (const std::size_t blank = lines[1].find(' '); blank != std::string::npos)
            detail = wireText(std::string_view(lines[1]).substr(blank + 1));
    }
    const std::u16string expected = std::u16string(sender) + std::u16string(kindText) +
                                    (detail.empty() ? std::u16string() : u" " + detail) + u"]";
    require(label == expected, "the label is address, kind text, detail after line 1's blank");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > largestDatagram)
        return -1; // the endpoint never delivers these; keep them out of the corpus
    const std::span<const std::uint8_t> datagram(data, size);
    const std::u16string sender = senderFor(datagram);
    const std::vector<std::string> lines = firstTwoLines(datagram);

    const std::optional<std::string> number = numberOf(lines);
    const netlocus::ReplyResult result = netlocus::handleReply(datagram, sender);
    if (std::holds_alternative<netlocus::ReplyRejection>(result)) {
        require(lines.empty() || number, "only a missing line or a bad number rejects a reply");
        require(!number || !modelIntegerCheck(*number),
                "a reply whose number the model accepts is not rejected");
        return 0;
    }
    require(!lines.empty(), "a datagram without lines is rejected");
    if (std::holds_alternative<netlocus::ReplyIgnored>(result)) {
        require(!lines[0].starts_with("Here I am"), "only a foreign line 0 is ignored");
        return 0;
    }
    require(lines[0].starts_with("Here I am"), "an entry needs line 0 to greet");
    require(!number || modelIntegerCheck(*number),
            "a reply whose number the model rejects gets no entry");
    checkEntry(std::get<netlocus::DeviceEntry>(result), sender, lines);
    return 0;
}
