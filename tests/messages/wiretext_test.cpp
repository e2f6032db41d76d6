/*
 * Pins both directions of the wire text conversion. decodeWireText maps each byte to one UTF-16
 * unit: ASCII to itself, and every byte from 0x80 up to U+FFFD. encodeWireText writes ASCII
 * unchanged and one question mark for each character above U+007F.
 */
#include "discovery/protocol/wiretext.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace netlocus {
namespace {

TEST(WireText, DecodesEveryByteToOneCharacter) {
    // Holds each value 0 to 255 once, so the size check below proves that no byte is dropped or
    // expanded.
    std::array<std::uint8_t, 256> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);

    const std::u16string text = decodeWireText(bytes);

    ASSERT_EQ(text.size(), bytes.size());
    for (std::size_t i = 0; i < 0x80; ++i)
        EXPECT_EQ(text[i], static_cast<char16_t>(i)) << "byte " << i;
    for (std::size_t i = 0x80; i < 0x100; ++i)
        EXPECT_EQ(text[i], u'\uFFFD') << "byte " << i;
}

TEST(WireText, EncodesSevenBitAsciiWithOneQuestionMarkPerCharacterAbove007F) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"", ""},
        {u"Searching olts\n", "Searching olts\n"},
        {std::u16string(1, u'\0') + u"\x7F\x80", std::string(1, '\0') + "\x7F?"},
        {u"a\u00e9b\u20ac\U0001F600c", "a?b??c"}, // a surrogate pair is one character
        {u"\xD800x", "?x"},                       // a lone high surrogate
        {u"x\xDC00", "x?"},                       // a lone low surrogate
        {u"\xD800", "?"},                         // a high surrogate at the very end
    };
    for (const auto& [text, expected] : cases) {
        const std::vector<std::uint8_t> bytes = encodeWireText(text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }
}

} // namespace
} // namespace netlocus
