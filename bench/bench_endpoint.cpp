// End-to-end throughput of the discovery endpoint: netlocus-devsim in the harness's device
// namespace sends a burst of replies from eight source addresses as fast as it can, and this
// program, in the host namespace, receives them four ways on the same port:
//
//   recvfrom loop     one thread reads and handles each reply itself (the floor of the socket);
//   naive hand-over   a receiving thread hands each reply to the UI thread by waking it and
//                     blocking on a condition variable once per datagram (the floor of a plain
//                     synchronous hand-over);
//   endpoint          TIdUDPServer and HandOver as the program uses them;
//   endpoint, 212992  the same with the receive buffer held at the system's default size.
//
// Every way does the same work per reply on its handling thread: the sender's address text and
// handleReply(). It prints replies handled per second (first to last delivery), replies lost, and
// the namespace's RcvbufErrors (both families). Run it through bench/run-endpoint-bench.sh, never
// outside the private test network: it binds the discovery port and the simulator floods the host.
#include "discovery/endpoint/handover.h"
#include "discovery/endpoint/senderaddress.h"
#include "discovery/endpoint/udpserver.h"
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "discovery/sockets/socketapi.h"
#include "tests/support/testnetwork.h"
#include "tests/support/udpstate.h"
#include "tests/support/uiloop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using netlocus::discoveryPort;
using netlocus::test::deviceNamespace;
using netlocus::test::receiveBufferErrors;

// A burst is over when the simulator has ended and nothing arrived for this long.
constexpr auto quietEnd = 300ms;
constexpr int repeats = 3;

// With --pinned every receiver runs its handling ("UI") thread on CPU 0 and its receiving thread
// on CPU 1, as on an idle desktop where the two sit on different cores; unpinned, the scheduler
// places them, which on a busy 2-CPU machine often means the same core.
bool pinned = false;
constexpr std::size_t uiCpu = 0, receivingCpu = 1;

void pinThisThread(std::size_t cpu) {
    if (!pinned)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Runs `body` on a thread of its own, pinned as a handling thread.
template <typename Body> auto onUiThread(Body&& body) {
    decltype(body()) result{};
    std::thread ui([&] {
        pinThisThread(uiCpu);
        result = body();
    });
    ui.join();
    return result;
}

// The work every receiver does per reply on the thread that handles it.
struct Handler {
    std::size_t delivered = 0;
    std::size_t entries = 0;
    Clock::time_point first, last;

    void handle(std::span<const std::uint8_t> datagram, const std::u16string& sender) {
        const auto now = Clock::now();
        if (delivered++ == 0)
            first = now;
        last = now;
        entries +=
            std::holds_alternative<netlocus::DeviceEntry>(netlocus::handleReply(datagram, sender))
                ? 1u
                : 0u;
    }
};

// The simulator's flood, started in the device namespace.
class Flood {
public:
    explicit Flood(std::size_t count) {
        std::vector<std::string> command = {
            "ip",      "netns",     "exec",    deviceNamespace(),     NETLOCUS_DEVSIM,
            "--flood", "192.0.2.1", "--count", std::to_string(count), "--detail",
            "bench"};
        for (int i = 2; i <= 9; ++i) {
            command.push_back("--bind");
            command.push_back("192.0.2." + std::to_string(i));
        }
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_pid, "ip", &actions, nullptr, argv.data(), environ) != 0) {
            std::perror("cannot start netlocus-devsim");
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Flood() {
        if (!ended()) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ended() {
        if (m_ended)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::fprintf(stderr, "netlocus-devsim ended with status %d\n", status);
        }
        return m_ended;
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

struct Outcome {
    std::size_t delivered = 0;
    long dropped = 0; // RcvbufErrors during the burst
    double perSecond = 0;
    int receiveBuffer = 0; // as the system granted it
};

Outcome outcomeOf(const Handler& handler, long droppedBefore, int receiveBuffer) {
    Outcome outcome;
    outcome.delivered = handler.delivered;
    outcome.dropped = receiveBufferErrors() - droppedBefore;
    const double seconds = std::chrono::duration<double>(handler.last - handler.first).count();
    outcome.perSecond = seconds > 0 ? static_cast<double>(handler.delivered - 1) / seconds : 0;
    outcome.receiveBuffer = receiveBuffer;
    return outcome;
}

int grantedReceiveBuffer(int socket) {
    int size = 0;
    socklen_t length = sizeof size;
    ::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

// A blocking socket on the discovery port with the receive buffer that the endpoint asks for; a
// read gives up after 50 ms, so that the floors notice the end of a burst.
int openPlainSocket() {
    const int socket = netlocus::systemSocketApi().create(AF_INET);
    netlocus::systemSocketApi().setOption(socket, SOL_SOCKET, SO_RCVBUF, 16 * 1024 * 1024);
    const timeval limit{0, 50'000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(discoveryPort);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("cannot bind the discovery port");
        std::exit(1);
    }
    return socket;
}

// Reads one datagram, blocking; its length, or -1 when none came in time.
long readOne(int socket, std::vector<std::uint8_t>& buffer, std::u16string& sender) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0 || static_cast<std::size_t>(got) > buffer.size())
        return -1;
    sender = netlocus::senderAddressText(from.sin_addr);
    return got;
}

Outcome recvfromLoop(std::size_t count) {
    pinThisThread(receivingCpu); // one thread receives and handles: it sits where receiving does
    const int socket = openPlainSocket();
    std::vector<std::uint8_t> buffer(8192);
    std::u16string sender;
    Handler handler;
    const long droppedBefore = receiveBufferErrors();
    Flood flood(count);
    auto lastArrival = Clock::now();
    while (handler.delivered < count && (!flood.ended() || Clock::now() - lastArrival < quietEnd)) {
        const long length = readOne(socket, buffer, sender);
        if (length < 0)
            continue;
        lastArrival = Clock::now();
        handler.handle({buffer.data(), static_cast<std::size_t>(length)}, sender);
    }
    const Outcome outcome = outcomeOf(handler, droppedBefore, grantedReceiveBuffer(socket));
    ::close(socket);
    return outcome;
}

Outcome naiveHandOver(std::size_t count) {
    const int socket = openPlainSocket();
    std::mutex mutex;
    std::condition_variable toUi, toReceiver;
    const std::function<void()>* pending = nullptr;
    bool handled = false;
    std::atomic<bool> stop = false;
    Handler handler;
    std::atomic<Clock::rep> lastArrival = Clock::now().time_since_epoch().count();

    std::thread receiver([&] {
        pinThisThread(receivingCpu);
        std::vector<std::uint8_t> buffer(8192);
        std::u16string sender;
        while (!stop) {
            const long length = readOne(socket, buffer, sender);
            if (length < 0)
                continue;
            lastArrival = Clock::now().time_since_epoch().count();
            const std::function<void()> call = [&] {
                handler.handle({buffer.data(), static_cast<std::size_t>(length)}, sender);
            };
            std::unique_lock lock(mutex);
            pending = &call;
            toUi.notify_one();
            toReceiver.wait(lock, [&] { return handled; });
            handled = false;
        }
    });

    const long droppedBefore = receiveBufferErrors();
    Flood flood(count);
    std::unique_lock lock(mutex);
    while (handler.delivered < count) {
        if (flood.ended() && Clock::now().time_since_epoch().count() - lastArrival >
                                 Clock::duration(quietEnd).count())
            break;
        if (!toUi.wait_for(lock, 50ms, [&] { return pending != nullptr; }))
            continue;
        (*pending)();
        pending = nullptr;
        handled = true;
        toReceiver.notify_one();
    }
    lock.unlock();
    stop = true;
    receiver.join();
    const Outcome outcome = outcomeOf(handler, droppedBefore, grantedReceiveBuffer(socket));
    ::close(socket);
    return outcome;
}

// The real socket layer, except that it pins the receiving threads and, when asked to, leaves
// every receive buffer at the system's default.
class BenchSocketApi : public netlocus::SocketApi {
public:
    explicit BenchSocketApi(bool defaultBuffers)
        : m_defaultBuffers(defaultBuffers) {}

    int setOption(int socket, int level, int name, int value) override {
        if (m_defaultBuffers && level == SOL_SOCKET && name == SO_RCVBUF)
            return 0;
        return SocketApi::setOption(socket, level, name, value);
    }
    std::thread startThread(std::function<void()> body) override {
        return SocketApi::startThread([body = std::move(body)] {
            pinThisThread(receivingCpu);
            body();
        });
    }

private:
    bool m_defaultBuffers;
};

Outcome endpoint(std::size_t count, netlocus::SocketApi& sockets) {
    netlocus::test::UiLoop loop;
    Handler handler;
    auto lastArrival = Clock::now();
    Outcome outcome;
    {
        netlocus::TIdUDPServer server(loop.handOver(), sockets);
        server.BroadcastEnabled = true;
        server.OnUDPRead = [&](netlocus::TIdListenerThread*, std::span<const std::uint8_t> data,
                               netlocus::TIdSocketHandle& binding) {
            lastArrival = Clock::now();
            handler.handle(data, binding.PeerIP);
        };
        server.SetActive(true);
        const long droppedBefore = receiveBufferErrors();
        Flood flood(count);
        loop.runUntil([&] {
            return handler.delivered >= count ||
                   (flood.ended() && Clock::now() - lastArrival >= quietEnd);
        });
        outcome = outcomeOf(handler, droppedBefore,
                            grantedReceiveBuffer(server.Bindings().front()->Handle));
    }
    return outcome;
}

// The trial with the median rate, and the most replies lost in any trial.
struct Summary {
    Outcome median;
    std::size_t worstLost = 0;
    long worstDropped = 0;
};

Summary measure(std::size_t count, const std::function<Outcome(std::size_t)>& receiver) {
    std::vector<Outcome> outcomes;
    Summary summary;
    for (int i = 0; i < repeats; ++i) {
        outcomes.push_back(receiver(count));
        summary.worstLost = std::max(summary.worstLost, count - outcomes.back().delivered);
        summary.worstDropped = std::max(summary.worstDropped, outcomes.back().dropped);
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const Outcome& a, const Outcome& b) { return a.perSecond < b.perSecond; });
    summary.median = outcomes[outcomes.size() / 2];
    return summary;
}

} // namespace

int main(int argc, char** argv) {
    std::string why;
    if (!netlocus::test::insideTestNetwork(why) || deviceNamespace().empty()) {
        std::fprintf(stderr,
                     "bench_endpoint: run me through bench/run-endpoint-bench.sh; I bind the "
                     "discovery port and flood the host namespace (%s)\n",
                     why.empty() ? "no device namespace" : why.c_str());
        return 2;
    }
    std::vector<std::size_t> counts = {1000, 10000, 100000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    BenchSocketApi requestedBuffers(false), defaultBuffers(true);

    std::printf("Replies handled per second, first to last delivery; median of %d bursts from 8 "
                "addresses.\nLost: most replies missing from one burst; RcvbufErrors: most "
                "counted by the kernel in one burst.\n",
                repeats);
    for (const bool pin : {false, true}) {
        pinned = pin;
        std::printf("\n%s\n", pin ? "Pinned: handling thread on CPU 0, receiving thread on CPU 1."
                                  : "Unpinned: the scheduler places the threads.");
        std::printf("%8s  %-34s %8s %12s %8s %12s %9s %9s\n", "burst", "receiver", "rcvbuf",
                    "per second", "lost", "RcvbufErrors", "/recvfrom", "/naive");
        for (const std::size_t count : counts) {
            const auto onUi = [](auto receiver) {
                return [receiver](std::size_t n) {
                    return onUiThread([&] { return receiver(n); });
                };
            };
            const Summary floor =
                measure(count, onUi([](std::size_t n) { return recvfromLoop(n); }));
            const Summary naive =
                measure(count, onUi([](std::size_t n) { return naiveHandOver(n); }));
            const Summary full =
                measure(count, onUi([&](std::size_t n) { return endpoint(n, requestedBuffers); }));
            const Summary held =
                measure(count, onUi([&](std::size_t n) { return endpoint(n, defaultBuffers); }));
            const auto row = [&](const char* name, const Summary& summary) {
                std::printf("%8zu  %-34s %8d %12.0f %8zu %12ld %9.2f %9.2f\n", count, name,
                            summary.median.receiveBuffer, summary.median.perSecond,
                            summary.worstLost, summary.worstDropped,
                            summary.median.perSecond / floor.median.perSecond,
                            summary.median.perSecond / naive.median.perSecond);
            };
            row("recvfrom loop (floor)", floor);
            row("naive blocking hand-over (floor)", naive);
            row("endpoint", full);
            row("endpoint, buffer held at default", held);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
