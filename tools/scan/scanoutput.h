// The two output forms of netlocus-scan, as pure functions of a record. Both are valid UTF-8
// whatever a device sent (an unpaired surrogate becomes U+FFFD).
//
// The plain line is the label as the window draws it: without control characters (C0, DEL and
// C1), so that a terminal never sees an escape sequence from the network. The JSON line carries
// the label exactly, every character escaped as JSON requires; DEL and C1 are escaped too.
#pragma once

#include "discovery/text/utf8text.h"
#include "tools/scan/scanrecord.h"

#include <chrono>
#include <string>
#include <string_view>

namespace netlocus::scan {

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::u16string_view text);

// "2026-12-16T14:20:05.123Z": RFC 3339, UTC, milliseconds.
std::string rfc3339UtcText(std::chrono::system_clock::time_point time);

// The label as a plain line, with its LF.
std::string plainLine(const ScanRecord& record);

// One JSON object on one line, with its LF.
std::string jsonLine(const ScanRecord& record);

} // namespace netlocus::scan
