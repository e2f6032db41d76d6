/*
 * Holds netlocus-scan's help text and turns its command line into ScanOptions, one argument at a
 * time through tools::OptionReader. Each recognized name sets one field, and a repeated option
 * overwrites the earlier value, except --interface, which accumulates. Any mistake throws
 * UsageError with the text that main prints.
 */
#include "tools/scan/scanoptions.h"

namespace netlocus::scan {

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
        // The scanner takes no operands: after "--", any argument is unexpected, as are "-" alone
        // and any word not starting with "-"; "netlocus-scan -- x" fails with "unexpected argument
        // 'x'".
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
            // Accepted from 0 to maximumTimeoutSeconds, and 0 means listening until interrupted.
            options.timeoutSeconds = reader.number<double>(
                "a number of seconds (0 waits until interrupted)", 0, maximumTimeoutSeconds);
        } else if (name == "--count") {
            // The lower bound of 1 makes "--count 0" a usage error.
            options.count = reader.number<unsigned>("a whole number above 0", 1);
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
            // A mistyped name fails here as a usage error, with exit status 2, instead of as a
            // failed search.
            if (!interfaceExists(interface))
                throw UsageError("--interface: this system has no network interface named '" +
                                 interface + "'");
            options.interfaces.push_back(interface);
        } else {
            throw UsageError("unknown option '" + name + "'");
        }
    }
    // --help and --version are only flagged here; main checks help first and then version before
    // running anything.
    return options;
}

} // namespace netlocus::scan
