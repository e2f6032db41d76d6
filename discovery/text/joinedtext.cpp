/*
 * Joins parts into one comma-separated line.
 */
#include "discovery/text/joinedtext.h"

namespace netlocus {

std::string joinedWithCommas(std::span<const std::string> parts) {
    std::string text;
    // Empty leading parts add no separator before the next part.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace netlocus
