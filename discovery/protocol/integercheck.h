// The integer check that the number of a "Here I am # " reply must pass. It accepts a 32-bit
// integer in the forms below and nothing else; the value itself is never used, so none is returned.
//
//   - only the text before its first U+0000 is looked at;
//   - any number of leading U+0020 blanks (no other space character);
//   - one optional sign, "+" or "-", directly before the number;
//   - decimal digits whose signed value lies in -2147483648..2147483647, or one of the prefixes
//     "$", "x", "X", "0x", "0X" and hexadecimal digits of which at most 8 follow the leading zeros;
//   - nothing after the number.
#pragma once

#include <string_view>

namespace netlocus {

bool passesIntegerCheck(std::u16string_view text);

} // namespace netlocus
