// The command line of netlocus-scan: how long to listen, what to print and how, and which network
// interfaces to search. Parsing is pure; whether a named interface exists is asked of the system
// through the predicate that the caller passes in.
#pragma once

#include "tools/common/optionreader.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace netlocus::scan {

using tools::UsageError;

struct ScanOptions {
    bool help = false;
    bool version = false;
    double timeoutSeconds = 3;     // 0: until interrupted
    std::optional<unsigned> count; // stop after this many printed lines
    bool unique = false;
    bool json = false;
    bool verbose = false;
    std::vector<std::string> interfaces; // empty: every interface

    bool waitsUntilInterrupted() const { return timeoutSeconds == 0; }
};

// Longest --timeout; far beyond any use, and small enough for every clock's arithmetic.
inline constexpr double maximumTimeoutSeconds = 365.0 * 24 * 60 * 60;

// Parses argv[1..]; throws UsageError. Every --interface name must satisfy `interfaceExists`.
ScanOptions parseScanOptions(int argc, const char* const* argv,
                             const std::function<bool(const std::string&)>& interfaceExists);

// The text that --help prints.
std::string scanUsageText();

} // namespace netlocus::scan
