/*
 * Blocks SIGINT and SIGTERM and reads them from a signalfd that the main thread's wait watches.
 * take() reads one pending signal, and endAsStopped() restores the default action and raises the
 * signal again, so that the process dies by it.
 */
#include "tools/common/stoprequest.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace netlocus::tools {

const char* const StopRequest::requestNames = "SIGINT, SIGTERM";

StopRequest::StopRequest() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        // A signal that was already ignored at start is neither added nor blocked, so it stays
        // ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&signals, signal);
    }
    // Blocked here, and so in every thread started after, and read from the signalfd instead of
    // interrupting whatever runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    m_handle = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_handle < 0)
        throw std::system_error(errno, std::generic_category(), "cannot watch for signals");
}

StopRequest::~StopRequest() {
    ::close(m_handle);
}

StopKind StopRequest::take() const {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so with no signal pending the read fails and this gives
    // none.
    if (::read(m_handle, &info, sizeof info) != sizeof info)
        return StopKind::none;
    return info.ssi_signo == SIGINT ? StopKind::interrupt : StopKind::terminate;
}

void endAsStopped(StopKind stop) {
    const int signal = stop == StopKind::interrupt ? SIGINT : SIGTERM;
    std::fflush(stdout);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Unblocked only after the default action is back, so the raise ends the process at once; if
    // the raise returns, _Exit with 128 plus the number (130 for SIGINT) gives the same status.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace netlocus::tools
