// Wire text: how the bytes of a reply become text. One character per byte; 00 to 7F stand for
// themselves (a 00 byte stays in the text as U+0000), and every byte from 80 to FF becomes U+FFFD.
// There is deliberately no UTF-8 decoding: a multi-byte sequence becomes one U+FFFD per byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace netlocus {

inline constexpr char16_t replacementCharacter = u'\uFFFD';

constexpr char16_t wireCharacter(std::uint8_t byte) {
    return byte < 0x80 ? char16_t{byte} : replacementCharacter;
}

// The text of `bytes`, exactly one character per byte.
std::u16string decodeWireText(std::span<const std::uint8_t> bytes);

} // namespace netlocus
