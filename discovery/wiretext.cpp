/*
 * Turns the bytes of a reply into text, one character per byte.
 */
#include "wiretext.h"

#include <algorithm>

namespace netlocus {

std::u16string decodeWireText(std::span<const std::uint8_t> bytes) {
    // Sized to the byte count first, so that transform writes each character in place.
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), wireCharacter);
    return text;
}

} // namespace netlocus
