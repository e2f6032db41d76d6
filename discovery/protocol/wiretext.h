// Wire text: how text and the bytes of a datagram turn into each other. There is deliberately no
// UTF-8 either way.
//
// Decoding (replies): one character per byte; 00 to 7F stand for themselves (a 00 byte stays in
// the text as U+0000), and every byte from 80 to FF becomes U+FFFD, so a multi-byte sequence
// becomes one U+FFFD per byte.
// Encoding (probes): 7-bit ASCII, one byte per character; every character above U+007F becomes
// "?" (a surrogate pair is one character).
#pragma once

#include "discovery/text/replacementcharacter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus {

constexpr char16_t wireCharacter(std::uint8_t byte) {
    return byte < 0x80 ? char16_t{byte} : replacementCharacter;
}

// The text of `bytes`, exactly one character per byte.
std::u16string decodeWireText(std::span<const std::uint8_t> bytes);

// The bytes of `text`, one per character.
std::vector<std::uint8_t> encodeWireText(std::u16string_view text);

} // namespace netlocus
