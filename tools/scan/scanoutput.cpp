#include "scanoutput.h"

#include <chrono>
#include <cstdio>

namespace netlocus::scan {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Calls `visit` with every code point of `text`; an unpaired surrogate counts as U+FFFD.
template <typename Visit> void forEachCodePoint(std::u16string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            visit(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            visit(replacementCharacter);
        } else {
            visit(char32_t{unit});
        }
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendJsonMember(std::string& out, std::string_view name, const std::string& literal) {
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += literal;
}

} // namespace

std::string terminalSafeText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c) {
        if (!isControlCharacter(c))
            appendUtf8(out, c);
    });
    return out;
}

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
    appendJsonMember(out, "kind",
                     record.kind == DeviceKind::VoiceControl ? "\"voice\"" : "\"knx\"");
    appendJsonMember(out, "detail", jsonString(record.detail));
    appendJsonMember(out, "url", jsonString(webAddressOf(record.address)));
    appendJsonMember(out, "label", jsonString(record.label));
    appendJsonMember(out, "received", '"' + rfc3339UtcText(record.received) + '"');
    out += "}\n";
    return out;
}

} // namespace netlocus::scan
