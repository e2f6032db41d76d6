#include "discovery/protocol/integercheck.h"

#include <algorithm>
#include <cstdint>

namespace netlocus {

namespace {

constexpr bool isDecimalDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

constexpr bool isHexDigit(char16_t c) {
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Length of the hexadecimal prefix at the start of `text`, or 0 if it has none.
std::size_t hexPrefixLength(std::u16string_view text) {
    if (text.starts_with(u'$') || text.starts_with(u'x') || text.starts_with(u'X'))
        return 1;
    if (text.starts_with(u"0x") || text.starts_with(u"0X"))
        return 2;
    return 0;
}

// `digits` is all hexadecimal digits, at least one, with at most 8 after the leading zeros.
bool isHexNumber(std::u16string_view digits) {
    std::size_t significant = 0;
    for (const char16_t c : digits) {
        if (!isHexDigit(c))
            return false;
        if (significant > 0 || c != u'0')
            ++significant;
    }
    return !digits.empty() && significant <= 8;
}

// `digits` is all decimal digits, at least one, and their value is at most `limit`.
bool isDecimalNumber(std::u16string_view digits, std::uint32_t limit) {
    std::uint64_t value = 0;
    for (const char16_t c : digits) {
        if (!isDecimalDigit(c))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
        // Stop before the accumulator can wrap on an arbitrarily long run of digits.
        if (value > limit)
            return false;
    }
    return !digits.empty();
}

} // namespace

bool passesIntegerCheck(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    text.remove_prefix(std::min(text.find_first_not_of(u' '), text.size()));

    bool negative = false;
    if (text.starts_with(u'+') || text.starts_with(u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }

    if (const std::size_t prefix = hexPrefixLength(text); prefix > 0)
        return isHexNumber(text.substr(prefix));
    return isDecimalNumber(text, negative ? 2147483648u : 2147483647u);
}

} // namespace netlocus
