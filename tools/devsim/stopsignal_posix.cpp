#include "stopsignal.h"

#include <cerrno>
#include <signal.h>
#include <system_error>

namespace netlocus::devsim {

namespace {

volatile sig_atomic_t stopRequested = 0;
// The signal mask while waiting: the one before the stop signals were blocked.
sigset_t waitMask;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

} // namespace

const char* const StopSignal::requestNames = "SIGINT, SIGTERM";

StopSignal::StopSignal() {
    // SIGINT and SIGTERM stay blocked except inside the wait, so a stop request can never slip in
    // between the check and the wait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

StopSignal::~StopSignal() = default;

bool StopSignal::requested() const {
    return stopRequested != 0;
}

int StopSignal::wait(std::span<WaitEntry> sockets,
                     std::optional<std::chrono::nanoseconds> limit) const {
    timespec timeout{};
    if (limit) {
        timeout.tv_sec = static_cast<time_t>(limit->count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(limit->count() % 1'000'000'000);
    }
    const int ready =
        ::ppoll(sockets.data(), sockets.size(), limit ? &timeout : nullptr, &waitMask);
    if (ready >= 0)
        return ready;
    if (errno == EINTR)
        return 0;
    throw std::system_error(errno, std::generic_category(), "cannot wait for datagrams");
}

} // namespace netlocus::devsim
