/*
 * Formats each scan record for standard output, either as a terminal-safe plain line or as one
 * JSON Lines object, with the JSON string escaping and RFC 3339 UTC time stamps that the object
 * needs.
 */
#include "tools/scan/scanoutput.h"

#include "discovery/protocol/webaddress.h"

#include <chrono>
#include <cstdio>

namespace netlocus::scan {

namespace {

// `out` starts as "{", so a size above 1 means a member is already there and needs a comma;
// `literal` must already be valid JSON.
void appendJsonMember(std::string& out, std::string_view name, const std::string& literal) {
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += literal;
}

} // namespace

std::string jsonString(std::u16string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    forEachCodePoint(text, [&](char32_t c) {
        switch (c) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\t':
            out += "\\t";
            break;
        default:
            if (isControlCharacter(c)) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
                out += escape;
            } else {
                appendUtf8(out, c);
            }
        }
    });
    out += '"';
    return out;
}

std::string rfc3339UtcText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // The civil calendar of the standard library, so no system call differs between systems.
    const auto milliseconds = floor<std::chrono::milliseconds>(time);
    // Flooring to the day, also for times before the epoch, keeps the time of day non-negative:
    // 1.5 s after midnight prints as 00:00:01.500.
    const auto day = floor<days>(milliseconds);
    const year_month_day date{day};
    const hh_mm_ss clock{milliseconds - day};
    char text[96]; // room for any int in every field, as the compiler checks
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::string plainLine(const ScanRecord& record) {
    return terminalSafeText(record.label) + '\n';
}

std::string jsonLine(const ScanRecord& record) {
    std::string out = "{";
    appendJsonMember(out, "address", jsonString(record.address));
    // Any kind other than VoiceControl is written as "knx".
    appendJsonMember(out, "kind",
                     record.kind == DeviceKind::VoiceControl ? "\"voice\"" : "\"knx\"");
    appendJsonMember(out, "detail", jsonString(record.detail));
    appendJsonMember(out, "url", jsonString(webAddressOf(record.address)));
    appendJsonMember(out, "label", jsonString(record.label));
    // The time stamp is wrapped in quotes here because appendJsonMember() inserts its literal
    // unchanged.
    appendJsonMember(out, "received", '"' + rfc3339UtcText(record.received) + '"');
    out += "}\n";
    return out;
}

} // namespace netlocus::scan
