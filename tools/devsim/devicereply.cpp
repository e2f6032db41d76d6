/*
 * Builds the reply text and adds a blank after "KNX" only when a detail follows, since "SL "
 * already ends in one.
 */
#include "tools/devsim/devicereply.h"

#include <string>

namespace netlocus::devsim {

std::vector<std::uint8_t> deviceReply(DeviceKind kind, std::string_view detail) {
    std::string text = "Here I am\n";
    text += kind == DeviceKind::VoiceControl ? "SL " : "KNX";
    if (!detail.empty()) {
        if (kind == DeviceKind::KnxServer)
            text += ' ';
        text += detail;
    }
    return {text.begin(), text.end()};
}

} // namespace netlocus::devsim
