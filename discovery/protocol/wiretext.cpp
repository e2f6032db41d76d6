/*
 * Turns datagram bytes into text through wireCharacter, and text into 7-bit bytes with one "?" for
 * each other character.
 */
#include "discovery/protocol/wiretext.h"

#include <algorithm>

namespace netlocus {

std::u16string decodeWireText(std::span<const std::uint8_t> bytes) {
    // The string is sized up front, so the transform writes exactly one character per byte in
    // place.
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), wireCharacter);
    return text;
}

std::vector<std::uint8_t> encodeWireText(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit <= 0x7F) {
            bytes.push_back(static_cast<std::uint8_t>(unit));
            continue;
        }
        bytes.push_back('?');
        // A high surrogate followed by a low one is one character, so the low unit is skipped and
        // both get a single "?".
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
    }
    return bytes;
}

} // namespace netlocus
