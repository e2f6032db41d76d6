// netlocus-scan: searches for the devices from a terminal or a script. See scanUsageText() in
// scanoptions.cpp.
#include "tools/common/arguments.h"
#include "tools/common/console.h"
#include "tools/scan/interfaces.h"
#include "tools/scan/scanoptions.h"
#include "tools/scan/scanrun.h"

#include <cstdio>
#include <exception>

// Exit statuses: 0 or exitSearchFailed for --help and --version, exitUsage for a bad command line,
// and otherwise whatever runScan() returns.
int main(int argc, char** argv) {
    using namespace netlocus::scan;
    netlocus::tools::prepareStandardOutput();
    const netlocus::tools::Arguments arguments(argc, argv);
    try {
        // The system's interface check is passed in, so each --interface name is tested while
        // parsing, before any search.
        const ScanOptions options =
            parseScanOptions(arguments.count(), arguments.values(), interfaceExists);
        if (options.help) {
            std::fputs(scanUsageText().c_str(), stdout);
            // A failed flush, such as a closed pipe, exits with exitSearchFailed instead of
            // reporting success.
            return std::fflush(stdout) == 0 ? 0 : exitSearchFailed;
        }
        if (options.version) {
            std::puts("netlocus-scan (Netlocus) " NETLOCUS_VERSION);
            return std::fflush(stdout) == 0 ? 0 : exitSearchFailed;
        }
        return runScan(options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "netlocus-scan: %s\nTry 'netlocus-scan --help'.\n", error.what());
        return exitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "netlocus-scan: %s\n", error.what());
        return exitSearchFailed;
    }
}
