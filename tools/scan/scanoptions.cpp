#include "scanoptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace netlocus::scan {

namespace {

double parseTimeout(std::string_view text) {
    double seconds = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(seconds) ||
        seconds < 0 || seconds > maximumTimeoutSeconds)
        throw UsageError("--timeout: '" + std::string(text) +
                         "' is not a number of seconds (0 waits until interrupted)");
    return seconds;
}

unsigned parseCount(std::string_view text) {
    unsigned count = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc() || stop != end || count == 0)
        throw UsageError("--count: '" + std::string(text) + "' is not a whole number above 0");
    return count;
}

} // namespace

std::string scanUsageText() {
    return R"(usage: netlocus-scan [OPTION...]

Searches the local network for KNX Hubline Servers and Orvel-Speakline voice-control devices by
UDP broadcast on port 2198 and prints one line for every reply, as it arrives:
  198.51.100.10 [Orvel-Speakline 3.2.1]

  --timeout SECONDS     stop listening after SECONDS (default 3; 0 listens until Ctrl+C)
  --count N             stop after printing N lines
  --unique              print each device line only once
  --json                print JSON Lines: address, kind (knx or voice), detail, url, label and
                        received (UTC time) of every reply
  --interface NAME      search only on this network interface; may be repeated
  --verbose             report rejected replies and receive errors on standard error
  --help                print this text
  --version             print the version

Standard output carries only the results. Exit status: 0 a device answered, 1 none did, 2 a bad
command line, 3 the search could not run (the message says why).
)";
}

ScanOptions parseScanOptions(int argc, const char* const* argv,
                             const std::function<bool(const std::string&)>& interfaceExists) {
    ScanOptions options;
    bool optionsEnded = false;
    tools::OptionReader reader(argc, argv);
    while (reader.next()) {
        const std::string& argument = reader.argument();
        if (optionsEnded || argument == "-" || !argument.starts_with("-"))
            throw UsageError("unexpected argument '" + argument + "'");
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string& name = reader.name();

        if (name == "--help" || name == "-h") {
            reader.noValue();
            options.help = true;
        } else if (name == "--version") {
            reader.noValue();
            options.version = true;
        } else if (name == "--timeout") {
            options.timeoutSeconds = parseTimeout(reader.value());
        } else if (name == "--count") {
            options.count = parseCount(reader.value());
        } else if (name == "--unique") {
            reader.noValue();
            options.unique = true;
        } else if (name == "--json") {
            reader.noValue();
            options.json = true;
        } else if (name == "--verbose") {
            reader.noValue();
            options.verbose = true;
        } else if (name == "--interface") {
            const std::string interface = reader.value();
            if (!interfaceExists(interface))
                throw UsageError("--interface: this system has no network interface named '" +
                                 interface + "'");
            options.interfaces.push_back(interface);
        } else {
            throw UsageError("unknown option '" + name + "'");
        }
    }
    return options;
}

} // namespace netlocus::scan
