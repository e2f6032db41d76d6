/*
 * Converts between the escaped text a user types for a reply and its raw bytes, and back again for
 * the report. unescape() reads a backslash and the character after it and throws UsageError for
 * any other form; escape() writes printable ASCII as it is and every other byte as an escape.
 */
#include "tools/devsim/escapes.h"

#include "tools/common/optionreader.h"

namespace netlocus::devsim {

using tools::UsageError;

namespace {

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::uint8_t> unescape(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(static_cast<std::uint8_t>(text[i]));
            continue;
        }
        // The index moves onto the escape's letter, which a trailing backslash does not have.
        if (++i == text.size())
            throw UsageError("a reply text cannot end with a backslash");
        switch (text[i]) {
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case '0':
            bytes.push_back('\0');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        case '"':
            bytes.push_back('"');
            break;
        case 'x': {
            // Each digit's position is checked against the text's size first, so "\x4" at the end
            // is rejected rather than read past the text; "\x41" gives 4*16+1 = 65.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw UsageError("\\x needs two hexadecimal digits");
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
            // Skips both digits; the loop's ++i then moves past the second.
            i += 2;
            break;
        }
        default:
            throw UsageError(std::string("unknown escape \\") + text[i] +
                             " (use \\n \\r \\t \\0 \\\\ \\\" or \\xHH)");
        }
    }
    return bytes;
}

std::string escape(std::span<const std::uint8_t> bytes) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        switch (byte) {
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '"':
            text += "\\\"";
            break;
        default:
            // Bytes 0x20 to 0x7E are copied as they are; a NUL comes out as \x00, not \0, and
            // unescape() reads that back too.
            if (byte >= 0x20 && byte < 0x7F) {
                text += static_cast<char>(byte);
            } else {
                text += "\\x";
                // High nibble first, then low: byte 0xE9 gives "\xE9".
                text += hexDigits[byte >> 4];
                text += hexDigits[byte & 0xF];
            }
        }
    }
    return text;
}

} // namespace netlocus::devsim
