/*
 * Decides from the text of ufw's configuration whether ufw is enabled, reading it line by line;
 * two local helpers strip blanks and carriage returns from both ends and remove one pair of
 * matching quotes around a value.
 */
#include "discovery/diagnosis/hostfirewall.h"

#include <string>

namespace netlocus {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    // Since first was found, last is too, and last - first + 1 is the length of the kept span.
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string_view unquoted(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

bool ufwEnabledIn(std::string_view configuration) {
    constexpr std::string_view key = "ENABLED=";
    bool enabled = false;
    while (!configuration.empty()) {
        const auto end = configuration.find('\n');
        // Trimming lets an indented key still match and drops the "\r" of a CRLF line.
        const std::string_view line = trimmed(configuration.substr(0, end));
        configuration =
            end == std::string_view::npos ? std::string_view{} : configuration.substr(end + 1);
        // Every ENABLED= line overwrites the verdict, so the last one decides: "ENABLED=yes"
        // followed by "ENABLED=no" gives false, and a text without the key leaves false.
        if (line.starts_with(key))
            enabled = unquoted(trimmed(line.substr(key.size()))) == "yes";
    }
    return enabled;
}

} // namespace netlocus
