#include "wiretext.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>

namespace netlocus {
namespace {

TEST(WireText, DecodesEveryByteToOneCharacter) {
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

} // namespace
} // namespace netlocus
