// A colour as text, so that a failure shows the colour itself.
#pragma once

#include <cstdint>
#include <string>

namespace netlocus::test {

// An AARRGGBB colour (Qt's QRgb) as eight hexadecimal digits.
std::string hex(std::uint32_t colour);

} // namespace netlocus::test
