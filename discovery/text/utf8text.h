// Text as UTF-8 for a terminal or a log: what the network or another process sent becomes valid
// UTF-8 (an unpaired surrogate becomes U+FFFD) without the control characters (C0, DEL and C1)
// that a terminal would take for commands.
#pragma once

#include "discovery/text/replacementcharacter.h"

#include <string>
#include <string_view>

namespace netlocus {

// True for U+0000 to U+001F, U+007F and U+0080 to U+009F.
constexpr bool isControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Calls `visit` with every code point of `text`; an unpaired surrogate counts as U+FFFD.
template <typename Visit> void forEachCodePoint(std::u16string_view text, Visit&& visit) {
    const auto isHigh = [](char16_t c) {
        return c >= 0xD800 && c <= 0xDBFF;
    };
    const auto isLow = [](char16_t c) {
        return c >= 0xDC00 && c <= 0xDFFF;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHigh(unit) && i + 1 < text.size() && isLow(text[i + 1])) {
            visit(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (isHigh(unit) || isLow(unit)) {
            visit(char32_t{replacementCharacter});
        } else {
            visit(char32_t{unit});
        }
    }
}

void appendUtf8(std::string& out, char32_t c);

// `text` in UTF-8 without its control characters.
std::string terminalSafeText(std::u16string_view text);

} // namespace netlocus
