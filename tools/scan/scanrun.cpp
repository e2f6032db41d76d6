/*
 * Runs one scan on the main thread. It opens the discovery endpoint and sends the probes, then
 * waits in one call on the wake signal and the stop handle until the deadline, a stop, or the
 * printer is done. The endpoint's read and error callbacks reach ReplyPrinter when the loop calls
 * handOver.runPending(), which also says when it wants to run again. Bind and socket failures
 * become SearchFailure messages built from the host's surroundings. After the loop, a failed write
 * throws, and a run with no accepted reply explains the silence and returns exitNoAnswer.
 */
#include "tools/scan/scanrun.h"

#include "discovery/diagnosis/hostsurroundings.h"
#include "discovery/diagnosis/searchnotice.h"
#include "discovery/endpoint/handover.h"
#include "discovery/endpoint/udpserver.h"
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "discovery/search/search.h"
#include "discovery/sockets/socketapi.h"
#include "discovery/sockets/wakesignal.h"
#include "tools/common/polltimeout.h"
#include "tools/common/stoprequest.h"
#include "tools/scan/interfaces.h"
#include "tools/scan/recentlabels.h"
#include "tools/scan/scannotice.h"
#include "tools/scan/scanoutput.h"
#include "tools/scan/scanrecord.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace netlocus::scan {

namespace {

// "<action>: <the system's text for error>".
std::string failureText(std::string_view action, int error,
                        const std::error_category& category = std::generic_category()) {
    // The category defaults to the generic one for errno values such as a failed write; socket
    // errors pass socketErrorCategory().
    return std::string(action) + ": " + category.message(error);
}

// What the main thread does with each hand-over: print the replies the window would list,
// report the others with --verbose, and say when the run is over.
class ReplyPrinter {
public:
    // Holds a reference to the options, so they must outlive the printer; runScan's parameter
    // does.
    explicit ReplyPrinter(const ScanOptions& options)
        : m_options(options) {}

    void onRead(std::span<const std::uint8_t> datagram, const TIdSocketHandle& binding) {
        // Once done, replies still handed over before the loop ends are dropped, so no line
        // follows the --count limit or a failed write.
        if (m_done)
            return;
        ReplyResult result = handleReply(datagram, binding.PeerIP);
        // A result that is neither a rejection nor a device entry is passed over without a word.
        if (const auto* rejection = std::get_if<ReplyRejection>(&result))
            report("rejected a reply from " + terminalSafeText(binding.PeerIP) + ": " +
                   rejection->reason);
        else if (auto* entry = std::get_if<DeviceEntry>(&result))
            print(
                scanRecordOf(std::move(*entry), binding.PeerIP, std::chrono::system_clock::now()));
    }

    void onError(const std::string& message, const std::string& exceptionClass) {
        if (!m_done)
            report("receive error (" + exceptionClass + "): " + message);
    }

    // Nothing more is printed from now on.
    void stop() { m_done = true; }

    bool done() const { return m_done; }
    bool answered() const { return m_answered; }
    int writeError() const { return m_writeError; }

private:
    void print(const ScanRecord& record) {
        // A reply is an answer even when --unique leaves its line out.
        m_answered = true;
        // With --unique, a label RecentLabels has already seen prints nothing and does not count
        // towards --count.
        if (m_options.unique && !m_recent.firstSighting(record.label))
            return;
        const std::string line = m_options.json ? jsonLine(record) : plainLine(record);
        // A short write or a failed flush keeps errno and ends the run; runScan throws with it
        // after the loop.
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fflush(stdout) != 0) {
            m_writeError = errno;
            m_done = true;
            return;
        }
        ++m_printed;
        // Only written lines count: with --count 3, the third written line sets m_done, and the
        // main loop stops at its next check.
        if (m_options.count && m_printed >= *m_options.count)
            m_done = true;
    }

    void report(const std::string& text) const {
        // Reports go to standard error only with --verbose, each line flushed at once.
        if (m_options.verbose) {
            std::fprintf(stderr, "netlocus-scan: %s\n", text.c_str());
            std::fflush(stderr);
        }
    }

    const ScanOptions& m_options;
    RecentLabels m_recent;
    unsigned m_printed = 0;
    // Decides exitAnswered against exitNoAnswer.
    bool m_answered = false;
    bool m_done = false;
    // The errno of the failed write, or 0 while every write succeeded.
    int m_writeError = 0;
};

std::string portInUseText() {
    const SearchSurroundings surroundings =
        readSearchSurroundings({.portHeld = true}, systemSocketApi());
    // The hint about a reserved port range is added only when the surroundings say the port may be
    // reserved.
    return "UDP port " + std::to_string(discoveryPort) + " is in use by " +
           holderText(surroundings.portHolders) + "; close it and try again" +
           (surroundings.portMayBeReserved
                ? "; if no program holds it, Windows may have reserved it (see: netsh interface "
                  "ipv4 show excludedportrange protocol=udp)"
                : "");
}

std::string noNetworkFailure(const std::vector<std::string>& named) {
    const SearchSurroundings surroundings =
        readSearchSurroundings({.noNetwork = true}, systemSocketApi());
    return noNetworkText(named, surroundings.unaddressedLinks);
}

// Says on standard error what on this host is likely to keep the devices' replies away, once
// they have had their time to answer.
void explainSilence(std::chrono::steady_clock::duration sinceProbes) {
    const SearchOutcome ran;
    // Any nonzero time left means the devices have not yet had their time to answer, and nothing
    // is printed.
    if (untilExplaining(ran, false, sinceProbes) != std::chrono::steady_clock::duration::zero())
        return;
    const SearchSurroundings surroundings = readSearchSurroundings(ran, systemSocketApi());
    for (const std::string& text : silenceTexts(noticeReasons(ran, surroundings), surroundings))
        std::fprintf(stderr, "netlocus-scan: %s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace

int runScan(const ScanOptions& options) {
    // First of all, so that every thread started later leaves the stop to it.
    const tools::StopRequest stop;
    // Checked before any socket opens, so a host with nothing to search fails with a message
    // naming the requested interfaces.
    if (!hasNetworkToSearch(options.interfaces))
        throw SearchFailure(noNetworkFailure(options.interfaces));

    const std::optional<WakeSignal> wake = WakeSignal::make();
    if (!wake)
        throw SearchFailure(
            failureText("cannot create an event", lastSocketError(), socketErrorCategory()));
    // The waker raises the wake signal, which makes the main loop's wait return; wake is declared
    // first, so it outlives the hand-over that uses it.
    HandOver handOver([&wake] { wake->raise(); });
    ReplyPrinter printer(options);
    // Declared last: it closes first, while the hand-over and the printer still serve it.
    TIdUDPServer endpoint(handOver, systemSocketApi());
    endpoint.DefaultPort = discoveryPort;
    endpoint.BroadcastEnabled = true;
    endpoint.OnUDPRead = [&printer](TIdListenerThread*, std::span<const std::uint8_t> AData,
                                    TIdSocketHandle& ABinding) {
        printer.onRead(AData, ABinding);
    };
    endpoint.OnUDPException = [&printer](TIdListenerThread*, TIdSocketHandle&,
                                         const std::string& AMessage,
                                         const std::string& AExceptionClass) {
        printer.onError(AMessage, AExceptionClass);
    };

    try {
        searchEveryNetwork(endpoint, options.interfaces);
    } catch (const EIdCouldNotBindSocket& failure) {
        // A taken port is explained by naming its holders; any other bind failure passes on the
        // endpoint's own text.
        throw SearchFailure(socketerror::isPortTaken(failure.LastError())
                                ? portInUseText()
                                : std::string("cannot open the discovery port: ") + failure.what());
    } catch (const EIdSocketError& failure) {
        throw SearchFailure(socketerror::isNoNetwork(failure.LastError())
                                ? noNetworkFailure(options.interfaces)
                                : std::string("the search could not run: ") + failure.what());
    }

    const auto probesSent = std::chrono::steady_clock::now();
    // The time-out is a double in seconds, rounded up to whole steady-clock ticks so that the wait
    // never ends early; for example, 2.5 becomes exactly 2.5 s.
    const auto deadline = probesSent + std::chrono::ceil<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(options.timeoutSeconds));
    // Empty until runPending asks for a later run; then the wait is cut short to meet it.
    std::optional<HandOver::Clock::time_point> runAgainAt; // as the hand-over last said
    while (!printer.done()) {
        // A negative timeout means no limit, and the minimum below keeps it that way when only
        // runAgainAt sets a time.
        int timeout = -1;
        const auto now = std::chrono::steady_clock::now();
        if (!options.waitsUntilInterrupted()) {
            timeout = tools::pollTimeoutUntil(now, deadline);
            // A timeout of 0 means the deadline has come, which ends the loop before another wait.
            if (timeout == 0)
                break;
        }
        if (runAgainAt) {
            const int untilRun = tools::pollTimeoutUntil(now, *runAgainAt);
            // For example, with the deadline 500 ms away and the hand-over due in 20 ms, the wait
            // lasts 20 ms.
            timeout = timeout < 0 ? untilRun : std::min(timeout, untilRun);
        }
        // Index 0 is the hand-over's wake signal and index 1 is the stop; the checks below rely on
        // this order.
        WaitEntry waits[] = {{wake->handle(), POLLIN, 0}, {stop.handle(), POLLIN, 0}};
        if (systemSocketApi().wait(waits, timeout) < 0) {
            const int error = lastSocketError();
            // An interrupted wait is simply tried again with a freshly computed timeout.
            if (error == socketerror::interrupted)
                continue;
            throw SearchFailure(
                failureText("cannot wait for replies", error, socketErrorCategory()));
        }
        if (waits[1].revents != 0) {
            const tools::StopKind request = stop.take();
            // Ctrl+C is the normal end of a run without a time-out, so the loop ends and results
            // are reported; any other pending stop ends the process.
            if (request == tools::StopKind::interrupt && options.waitsUntilInterrupted())
                break;
            if (request != tools::StopKind::none)
                tools::endAsStopped(request);
        }
        if (waits[0].revents != 0)
            wake->clear();
        if (waits[0].revents != 0 ||
            (runAgainAt && std::chrono::steady_clock::now() >= *runAgainAt))
            runAgainAt = handOver.runPending();
    }
    // Anything handed over after this prints nothing.
    printer.stop();
    if (printer.writeError() != 0)
        throw SearchFailure(failureText("cannot write the results", printer.writeError()));
    if (!printer.answered()) {
        // The time since the probes lets explainSilence wait until devices have had their time.
        explainSilence(std::chrono::steady_clock::now() - probesSent);
        return exitNoAnswer;
    }
    return exitAnswered;
}

} // namespace netlocus::scan
