// netlocus-devsim: simulated discovery devices for tests, benchmarks, demonstrations and for
// people who build devices. See usageText() in options.cpp.
#include "discovery/sockets/socketplatform.h"
#include "tools/common/arguments.h"
#include "tools/common/console.h"
#include "tools/common/stoprequest.h"
#include "tools/devsim/flooder.h"
#include "tools/devsim/options.h"
#include "tools/devsim/responder.h"

#include <cstdio>
#include <system_error>

namespace {

int answerProbes(const netlocus::devsim::Options& options) {
    const netlocus::tools::StopRequest stop;
    netlocus::devsim::Responder responder(options);
    std::printf("%s\n", responder.listeningText().c_str());
    std::fflush(stdout);
    responder.run(stop);
    return 0;
}

int sendFlood(const netlocus::devsim::Options& options) {
    const netlocus::devsim::FloodResult result = netlocus::devsim::flood(options);
    std::printf("sent %llu datagrams (%llu bytes) to %s in %.6f s (%.0f per second), %llu failed\n",
                static_cast<unsigned long long>(result.sent),
                static_cast<unsigned long long>(result.bytes), options.floodTo->text().c_str(),
                result.seconds,
                result.seconds > 0 ? static_cast<double>(result.sent) / result.seconds : 0.0,
                static_cast<unsigned long long>(result.failed));
    if (result.failed == 0)
        return 0;
    std::fprintf(stderr, "netlocus-devsim: %llu sends failed, the first with: %s\n",
                 static_cast<unsigned long long>(result.failed),
                 netlocus::socketErrorCategory().message(result.firstError).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    netlocus::tools::prepareStandardOutput();
    const netlocus::tools::Arguments arguments(argc, argv);
    try {
        const netlocus::devsim::Options options =
            netlocus::devsim::parseOptions(arguments.count(), arguments.values());
        if (options.help) {
            std::fputs(netlocus::devsim::usageText().c_str(), stdout);
            return 0;
        }
        return options.floodTo ? sendFlood(options) : answerProbes(options);
    } catch (const netlocus::devsim::UsageError& error) {
        std::fprintf(stderr, "netlocus-devsim: %s\nTry 'netlocus-devsim --help'.\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "netlocus-devsim: %s\n", error.what());
        return 1;
    }
}
