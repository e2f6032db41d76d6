#include "scanrun.h"

#include "handover.h"
#include "interfaces.h"
#include "portholder.h"
#include "probes.h"
#include "recentlabels.h"
#include "scanoutput.h"
#include "scanrecord.h"
#include "search.h"
#include "socketapi.h"
#include "udpserver.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace netlocus::scan {

namespace {

// "<action>: <the system's text for error>".
std::string failureText(std::string_view action, int error) {
    return std::string(action) + ": " + std::generic_category().message(error);
}

// SIGINT and SIGTERM, blocked in this thread and so in every thread started after it, and read
// from a signalfd instead of interrupting whatever runs. A signal that we were started with
// ignored (a background job of a script, nohup) stays ignored.
class SignalWatch {
public:
    SignalWatch() {
        sigemptyset(&m_signals);
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset(&m_signals, signal);
        }
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_descriptor = ::signalfd(-1, &m_signals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (m_descriptor < 0)
            throw SearchFailure(failureText("cannot watch for signals", errno));
    }
    ~SignalWatch() { ::close(m_descriptor); }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int descriptor() const { return m_descriptor; }

    // The signal that arrived, or 0.
    int take() const {
        signalfd_siginfo info{};
        return ::read(m_descriptor, &info, sizeof info) == sizeof info
                   ? static_cast<int>(info.ssi_signo)
                   : 0;
    }

private:
    sigset_t m_signals;
    int m_descriptor = -1;
};

// Wakes the main thread's poll() for a pending hand-over.
class WakeEvent {
public:
    WakeEvent()
        : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (m_descriptor < 0)
            throw SearchFailure(failureText("cannot create an event", errno));
    }
    ~WakeEvent() { ::close(m_descriptor); }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int descriptor() const { return m_descriptor; }
    void signal() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
    }
    void drain() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_descriptor, &count, sizeof count);
    }

private:
    int m_descriptor;
};

// Ends the process by `signal`, as the shell expects of a program that the signal stopped.
[[noreturn]] void endBySignal(int signal) {
    std::fflush(stdout);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

// What the main thread does with each hand-over: print the replies the window would list,
// report the others with --verbose, and say when the run is over.
class ReplyPrinter {
public:
    explicit ReplyPrinter(const ScanOptions& options)
        : m_options(options) {}

    void onRead(std::span<const std::uint8_t> datagram, const TIdSocketHandle& binding) {
        if (m_done)
            return;
        ScanOutcome outcome =
            scanOutcomeFor(datagram, binding.PeerIP, std::chrono::system_clock::now());
        if (const auto* rejected = std::get_if<RejectedReply>(&outcome))
            report("rejected a reply from " + terminalSafeText(binding.PeerIP) + ": " +
                   rejected->reason);
        else if (const auto* record = std::get_if<ScanRecord>(&outcome))
            print(*record);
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
        if (m_options.unique && !m_recent.firstSighting(record.label))
            return;
        const std::string line = m_options.json ? jsonLine(record) : plainLine(record);
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fflush(stdout) != 0) {
            m_writeError = errno;
            m_done = true;
            return;
        }
        ++m_printed;
        if (m_options.count && m_printed >= *m_options.count)
            m_done = true;
    }

    void report(const std::string& text) const {
        if (m_options.verbose)
            std::fprintf(stderr, "netlocus-scan: %s\n", text.c_str());
    }

    const ScanOptions& m_options;
    RecentLabels m_recent;
    unsigned m_printed = 0;
    bool m_answered = false;
    bool m_done = false;
    int m_writeError = 0;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string noNetworkText(const std::vector<std::string>& interfaces) {
    if (interfaces.empty())
        return "no network to search: no network interface besides loopback is up with an IPv4 "
               "address; connect to a network and try again";
    return "no network to search on " + joined(interfaces) +
           (interfaces.size() == 1 ? ": it is" : ": none of them is") +
           " up with an IPv4 address; bring it up or name another interface";
}

std::string portInUseText() {
    std::vector<PortHolder> holders = udpPortHolders(discoveryPort);
    const int self = static_cast<int>(::getpid());
    std::erase_if(holders, [self](const PortHolder& holder) { return holder.pid == self; });
    return "UDP port " + std::to_string(discoveryPort) + " is in use by " + holderText(holders) +
           "; close it and try again";
}

} // namespace

int pollTimeoutUntil(std::chrono::steady_clock::time_point now,
                     std::chrono::steady_clock::time_point deadline) {
    if (now >= deadline)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::min<long long>(left, 1'000'000));
}

int runScan(const ScanOptions& options) {
    // First of all, so that every thread started later has both signals blocked.
    const SignalWatch signals;
    if (!hasNetworkToSearch(options.interfaces))
        throw SearchFailure(noNetworkText(options.interfaces));

    const WakeEvent wake;
    HandOver handOver([&wake] { wake.signal(); });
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
        throw SearchFailure(failure.LastError() == EADDRINUSE
                                ? portInUseText()
                                : std::string("cannot open the discovery port: ") + failure.what());
    } catch (const EIdSocketError& failure) {
        throw SearchFailure(failure.LastError() == ENETUNREACH
                                ? noNetworkText(options.interfaces)
                                : std::string("the search could not run: ") + failure.what());
    }

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::ceil<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(options.timeoutSeconds));
    while (!printer.done()) {
        int timeout = -1;
        if (!options.waitsUntilInterrupted()) {
            timeout = pollTimeoutUntil(std::chrono::steady_clock::now(), deadline);
            if (timeout == 0)
                break;
        }
        pollfd waits[] = {{wake.descriptor(), POLLIN, 0}, {signals.descriptor(), POLLIN, 0}};
        if (::poll(waits, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            throw SearchFailure(failureText("cannot wait for replies", errno));
        }
        if (waits[1].revents != 0) {
            const int signal = signals.take();
            if (signal == SIGINT && options.waitsUntilInterrupted())
                break;
            if (signal != 0)
                endBySignal(signal);
        }
        if (waits[0].revents != 0) {
            wake.drain();
            handOver.runPending();
        }
    }
    printer.stop();
    if (printer.writeError() != 0)
        throw SearchFailure(failureText("cannot write the results", printer.writeError()));
    return printer.answered() ? exitAnswered : exitNoAnswer;
}

} // namespace netlocus::scan
