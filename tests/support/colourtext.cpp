/*
 * Formats a colour as eight zero-padded uppercase hexadecimal digits for failure messages.
 */
#include "tests/support/colourtext.h"

#include <cstdio>

namespace netlocus::test {

std::string hex(std::uint32_t colour) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour));
    return text;
}

} // namespace netlocus::test
