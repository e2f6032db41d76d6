// The whole program under a burst of replies: the real main window (endpoint, hand-over, reply
// handler and device list, painted on the X display) against two plain recvfrom() loops on the
// same bursts: one that does the same reply handling, and one that only counts the sender's
// datagrams (the floor of the socket itself). One sender in the device namespace of the private
// test network sends each burst to 192.0.2.1:2198 as fast as it can, or at a steady rate.
//
//   rate       replies handled / (last handled - first sent), median of the bursts
//   CPU        this process's CPU time per reply at a steady rate, the sender's own time taken off
//   loss       replies missing from a burst with the receive buffer held at 212,992 bytes
//
// The window is made as the program makes it (createForm: loaded, shown, created, first search)
// and runs on Qt's event loop; the only addition is a counter wrapped around its read event.
// Run it through bench/run-program-bench.sh, which gives it the test network and an X session.
//   bench_program [BURSTS [PHASE...]]      (default 5; every phase)
// PHASE picks what runs: bursts, shown (steady, window shown), hidden (steady, window hidden),
// held (bursts with the receive buffer held), so that a profile can cover one case alone.
#include "discovery/endpoint/senderaddress.h"
#include "discovery/endpoint/udpserver.h"
#include "discovery/protocol/reply.h"
#include "tests/support/paintcounter.h"
#include "ui/mainunit.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* senderAddress = "192.0.2.2";
constexpr const char16_t* senderText = u"192.0.2.2";
constexpr std::uint16_t senderPort = 40000;
constexpr std::string_view reply = "Here I am\nKNX 2.1 bench";
// A burst is over when the sender has finished and nothing was handled for this long.
constexpr auto quietEnd = 300ms;
constexpr int heldBuffer = 212'992;
constexpr int requestedBuffer = 16 * 1024 * 1024; // what the endpoint asks for

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

in_addr senderInAddr() {
    in_addr address{};
    ::inet_pton(AF_INET, senderAddress, &address);
    return address;
}

double processCpuSeconds() {
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A UDP socket of the device namespace, bound to the sender's address and aimed at the host.
int openSenderSocket() {
    int socket = -1;
    std::thread inDevice([&] {
        const std::string path =
            std::string("/run/netns/") + std::getenv("NETLOCUS_TEST_NETNS_DEVICE");
        const int ns = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
            std::perror("cannot enter the device namespace");
            std::exit(1);
        }
        ::close(ns);
        socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    });
    inDevice.join();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(senderPort);
    ::inet_pton(AF_INET, senderAddress, &local.sin_addr);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(netlocus::discoveryPort);
    ::inet_pton(AF_INET, "192.0.2.1", &host.sin_addr);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&host), sizeof host) != 0) {
        std::perror("cannot open the sender's socket");
        std::exit(1);
    }
    return socket;
}

// One burst on a thread of its own: `count` replies, as fast as they go or at `rate` a second.
class Burst {
public:
    Burst(int socket, std::size_t count, double rate)
        : m_thread([this, socket, count, rate] { send(socket, count, rate); }) {}
    ~Burst() { m_thread.join(); }

    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    Clock::time_point firstSent() const { return m_firstSent; } // valid once finished
    Clock::time_point lastSent() const { return m_lastSent; }
    double cpuSeconds() const { return m_cpu; }

private:
    // As fast as it goes, 64 datagrams a system call, so that the sender outruns every receiver.
    void send(int socket, std::size_t count, double rate) {
        constexpr std::size_t group = 64;
        std::array<iovec, group> payloads{};
        std::array<mmsghdr, group> messages{};
        for (std::size_t i = 0; i < group; ++i) {
            payloads[i] = {const_cast<char*>(reply.data()), reply.size()};
            messages[i].msg_hdr.msg_iov = &payloads[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        m_firstSent = Clock::now();
        for (std::size_t sent = 0; sent < count;) {
            if (rate > 0)
                std::this_thread::sleep_until(
                    m_firstSent +
                    std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(sent) / rate)));
            const std::size_t now = rate > 0 ? 1 : std::min(group, count - sent);
            const int done = ::sendmmsg(socket, messages.data(), static_cast<unsigned>(now), 0);
            if (done > 0)
                sent += static_cast<std::size_t>(done);
            else
                std::this_thread::yield(); // a full queue on the way
        }
        m_lastSent = Clock::now();
        m_cpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        m_finished.store(true, std::memory_order_release);
    }

    Clock::time_point m_firstSent, m_lastSent;
    double m_cpu = 0;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

struct Outcome {
    std::size_t handled = 0;
    std::size_t lost = 0;
    double perSecond = 0;
    double cpuPerReply = 0;     // seconds
    std::size_t listPaints = 0; // the program's list, from the first reply sent to the last handled
};

// What both receivers count: replies from the sender, and when the last of them was handled.
struct Tally {
    std::size_t handled = 0;
    Clock::time_point last;

    void count() {
        ++handled;
        last = Clock::now();
    }
    bool over(const Burst& burst, std::size_t expected) const {
        if (handled >= expected)
            return true;
        if (!burst.finished())
            return false;
        const auto now = Clock::now();
        return now - std::max(last, burst.lastSent()) > quietEnd;
    }
};

Outcome outcomeOf(const Tally& tally, const Burst& burst, std::size_t count, double cpuBefore) {
    Outcome outcome;
    outcome.handled = tally.handled;
    outcome.lost = count - std::min(count, tally.handled);
    const double seconds = std::chrono::duration<double>(tally.last - burst.firstSent()).count();
    outcome.perSecond = seconds > 0 ? static_cast<double>(tally.handled) / seconds : 0;
    const double cpu = processCpuSeconds() - cpuBefore - burst.cpuSeconds();
    outcome.cpuPerReply = tally.handled > 0 ? cpu / static_cast<double>(tally.handled) : 0;
    return outcome;
}

// The floor: one thread reads each reply with recvfrom() and handles it itself, with the sender's
// address text and the reply handler, as the window's read handler does; or, bare, only counts
// the datagrams that come from the sender.
class PlainLoop {
public:
    enum class Handling { Reply, Bare };

    PlainLoop(int receiveBuffer, Handling handling)
        : m_handling(handling) {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const timeval limit{0, 20'000}; // so that the loop sees the end of a burst
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(netlocus::discoveryPort);
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            std::perror("cannot bind the discovery port");
            std::exit(1);
        }
    }
    ~PlainLoop() { ::close(m_socket); }

    Outcome run(int sender, std::size_t count, double rate) {
        std::vector<std::uint8_t> buffer(8192);
        Tally tally;
        const double cpuBefore = processCpuSeconds();
        const Burst burst(sender, count, rate);
        while (!tally.over(burst, count)) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0)
                continue;
            if (m_handling == Handling::Bare) {
                if (from.sin_addr.s_addr == m_sender.s_addr)
                    tally.count();
                continue;
            }
            const std::u16string peer = netlocus::senderAddressText(from.sin_addr);
            const netlocus::ReplyResult result =
                netlocus::handleReply({buffer.data(), static_cast<std::size_t>(got)}, peer);
            if (peer == senderText && std::holds_alternative<netlocus::DeviceEntry>(result))
                tally.count();
        }
        while (!burst.finished())
            std::this_thread::sleep_for(1ms);
        return outcomeOf(tally, burst, count, cpuBefore);
    }

private:
    Handling m_handling;
    in_addr m_sender = senderInAddr();
    int m_socket = -1;
};

// The program's window, with a counter around its read event.
class Program {
public:
    Program() {
        m_window = netlocus::createForm<netlocus::TOrvelLumoraNetlocus>();
        netlocus::TIdUDPServer& endpoint = *m_window->xxterSearcher;
        if (!endpoint.Active()) {
            std::fprintf(stderr, "bench_program: the window's endpoint did not open\n");
            std::exit(1);
        }
        endpoint.OnUDPRead = [this, read = endpoint.OnUDPRead](netlocus::TIdListenerThread* thread,
                                                               std::span<const std::uint8_t> data,
                                                               netlocus::TIdSocketHandle& binding) {
            read(thread, data, binding);
            if (binding.PeerIP == senderText)
                m_tally.count();
            else
                ++m_others;
        };
        m_listPaints = std::make_unique<netlocus::test::PaintCounter>(*m_window->ListBox1);
        settle();
    }

    // Hidden, the window paints nothing: what is left is the reply path and the list's own work.
    void setVisible(bool visible) {
        m_window->setVisible(visible);
        pause();
    }

    void holdReceiveBuffers(int size) {
        for (const auto& binding : m_window->xxterSearcher->Bindings())
            ::setsockopt(binding->Handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }

    Outcome run(int sender, std::size_t count, double rate) {
        // Search, as the user would press it: the list is emptied and the probes go out again.
        m_window->Button1Click(nullptr);
        settle();
        m_tally = {};
        const double cpuBefore = processCpuSeconds();
        const int paintsBefore = m_listPaints->count;
        const Burst burst(sender, count, rate);
        runUntil([&] { return m_tally.over(burst, count); });
        const auto paints = static_cast<std::size_t>(m_listPaints->count - paintsBefore);
        runUntil([&] { return burst.finished(); });
        Outcome outcome = outcomeOf(m_tally, burst, count, cpuBefore);
        outcome.listPaints = paints;
        return outcome;
    }

private:
    // Runs the event loop until the probes of the last search have come back and been painted.
    void settle() {
        const std::size_t target = m_others + 2;
        runUntil([&] { return m_others >= target; });
        pause();
    }

    // Lets the event loop finish painting and animating what came before.
    static void pause() {
        const auto end = Clock::now() + 100ms;
        runUntil([&] { return Clock::now() >= end; });
    }

    static void runUntil(const std::function<bool()>& done) {
        QTimer ticker; // wakes the loop to look at `done` again
        ticker.start(5);
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::unique_ptr<netlocus::TOrvelLumoraNetlocus> m_window;
    std::unique_ptr<netlocus::test::PaintCounter> m_listPaints;
    Tally m_tally;
    std::size_t m_others = 0;
};

struct Summary {
    double medianRate = 0;
    std::size_t medianLost = 0, worstLost = 0;
};

Summary summarise(std::vector<Outcome> outcomes) {
    Summary summary;
    std::vector<double> rates;
    std::vector<std::size_t> lost;
    for (const Outcome& outcome : outcomes) {
        rates.push_back(outcome.perSecond);
        lost.push_back(outcome.lost);
    }
    std::sort(rates.begin(), rates.end());
    std::sort(lost.begin(), lost.end());
    summary.medianRate = rates[rates.size() / 2];
    summary.medianLost = lost[lost.size() / 2];
    summary.worstLost = lost.back();
    return summary;
}

// The list's paints beside what a display shows: a frame each FrameClock::kFrameInterval.
void printListPaints(const Outcome& burst, const Outcome& steady) {
    constexpr double frameSeconds = 0.016;
    const auto seconds = [](const Outcome& o) {
        return static_cast<double>(o.handled) / o.perSecond;
    };
    std::printf(
        "List paints during the first burst of %zu: %zu (frames in its %.0f ms, + 2: %.0f)\n",
        burst.handled, burst.listPaints, seconds(burst) * 1e3,
        std::floor(seconds(burst) / frameSeconds) + 2);
    std::printf("List paints at a steady %.0f/s: %.1f/s (the display's frame rate: %.1f/s)\n",
                static_cast<double>(steady.handled) / seconds(steady),
                static_cast<double>(steady.listPaints) / seconds(steady), 1 / frameSeconds);
}

template <typename Receiver>
std::vector<Outcome> bursts(Receiver& receiver, int sender, int times, std::size_t count) {
    std::vector<Outcome> outcomes;
    for (int i = 0; i < times; ++i)
        outcomes.push_back(receiver.run(sender, count, 0));
    return outcomes;
}

// Which phases run: every one unless named on the command line.
struct Phases {
    bool bursts = true, shown = true, hidden = true, held = true;

    Phases(int argc, char** argv) {
        if (argc <= 2)
            return;
        bursts = shown = hidden = held = false;
        for (int i = 2; i < argc; ++i) {
            const std::string_view phase = argv[i];
            bursts = bursts || phase == "bursts";
            shown = shown || phase == "shown";
            hidden = hidden || phase == "hidden";
            held = held || phase == "held";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("NETLOCUS_TEST_NETNS_HOST") == nullptr ||
        std::getenv("NETLOCUS_TEST_NETNS_DEVICE") == nullptr) {
        std::fprintf(stderr, "bench_program: run me through bench/run-program-bench.sh; the "
                             "window broadcasts and I flood the host namespace\n");
        return 2;
    }
    const int times = argc > 1 ? std::atoi(argv[1]) : 5;
    const Phases phases(argc, argv);
    constexpr std::size_t burst = 10'000;
    constexpr double steadyRate = 4'000;
    constexpr std::size_t steadyCount = 8'000;
    const int sender = openSenderSocket();
    using Handling = PlainLoop::Handling;

    // The floors first: the window holds the port from its first search on.
    std::vector<Outcome> bareBursts, loopBursts, loopHeld1k, loopHeld10k;
    Outcome loopSteady;
    if (phases.bursts) {
        PlainLoop bare(requestedBuffer, Handling::Bare);
        bareBursts = bursts(bare, sender, times, burst);
    }
    if (phases.bursts || phases.shown || phases.hidden) {
        PlainLoop loop(requestedBuffer, Handling::Reply);
        if (phases.bursts)
            loopBursts = bursts(loop, sender, times, burst);
        loopSteady = loop.run(sender, steadyCount, steadyRate);
    }
    if (phases.held) {
        PlainLoop loop(heldBuffer, Handling::Reply);
        loopHeld1k = bursts(loop, sender, times, 1'000);
        loopHeld10k = bursts(loop, sender, times, burst);
    }

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::vector<Outcome> programBursts, programHeld1k, programHeld10k;
    Outcome programSteady, hiddenSteady;
    {
        Program program;
        if (phases.bursts)
            programBursts = bursts(program, sender, times, burst);
        if (phases.shown)
            programSteady = program.run(sender, steadyCount, steadyRate);
        if (phases.hidden) {
            program.setVisible(false);
            hiddenSteady = program.run(sender, steadyCount, steadyRate);
            program.setVisible(true);
        }
        if (phases.held) {
            program.holdReceiveBuffers(heldBuffer);
            programHeld1k = bursts(program, sender, times, 1'000);
            programHeld10k = bursts(program, sender, times, burst);
        }
    }

    if (phases.bursts) {
        const Summary bare = summarise(bareBursts), loop = summarise(loopBursts),
                      program = summarise(programBursts);
        std::printf("Bursts of %zu replies from one sender, median of %d; receive buffer as the "
                    "endpoint asks (16 MiB; net.core.rmem_max caps it)\n",
                    burst, times);
        const auto row = [](const char* name, const Summary& summary) {
            std::printf("  %-34s %10.0f replies/s  lost: median %zu, worst %zu\n", name,
                        summary.medianRate, summary.medianLost, summary.worstLost);
        };
        row("recvfrom loop, no handling", bare);
        row("recvfrom loop with reply handling", loop);
        row("program", program);
        std::printf("  program / loop with no handling %.2f, / loop with handling %.2f\n",
                    program.medianRate / bare.medianRate, program.medianRate / loop.medianRate);
    }
    if (phases.shown || phases.hidden) {
        std::printf("Steady %.0f replies/s, %zu replies: CPU time per reply (this process, "
                    "sender excluded)\n",
                    steadyRate, steadyCount);
        std::printf("  %-34s %8.2f us  (handled %zu)\n", "recvfrom loop with reply handling",
                    loopSteady.cpuPerReply * 1e6, loopSteady.handled);
        const auto row = [&](const char* name, const Outcome& outcome) {
            std::printf("  %-34s %8.2f us  (handled %zu, %.1fx the loop)\n", name,
                        outcome.cpuPerReply * 1e6, outcome.handled,
                        outcome.cpuPerReply / loopSteady.cpuPerReply);
        };
        if (phases.shown)
            row("program, window shown", programSteady);
        if (phases.hidden)
            row("program, window hidden", hiddenSteady);
        if (phases.shown && phases.hidden)
            std::printf("  shown / hidden %.1fx\n",
                        programSteady.cpuPerReply / hiddenSteady.cpuPerReply);
    }
    if (phases.held) {
        std::printf("Receive buffer held at %d bytes: replies lost, median and worst of %d "
                    "bursts\n",
                    heldBuffer, times);
        const auto lossRow = [](const char* name, const std::vector<Outcome>& small,
                                const std::vector<Outcome>& large) {
            const Summary a = summarise(small), b = summarise(large);
            std::printf("  %-34s 1,000: median %zu, worst %zu   10,000: median %zu, worst %zu\n",
                        name, a.medianLost, a.worstLost, b.medianLost, b.worstLost);
        };
        lossRow("recvfrom loop with reply handling", loopHeld1k, loopHeld10k);
        lossRow("program", programHeld1k, programHeld10k);
        std::printf(
            "  program / loop, 10,000: %.2f\n",
            static_cast<double>(summarise(programHeld10k).medianLost) /
                static_cast<double>(std::max<std::size_t>(1, summarise(loopHeld10k).medianLost)));
    }
    if (phases.bursts && phases.shown)
        printListPaints(programBursts.front(), programSteady);
    ::close(sender);
    return 0;
}
