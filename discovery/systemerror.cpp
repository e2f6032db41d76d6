#include "systemerror.h"

#include <cstring>

namespace netlocus {

std::string systemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns a pointer to the text, which may or may not be `buffer`.
    return ::strerror_r(error, buffer, sizeof buffer);
}

std::string describeFailure(std::string_view action, int error) {
    std::string text(action);
    text += ": ";
    text += systemErrorText(error);
    return text;
}

} // namespace netlocus
