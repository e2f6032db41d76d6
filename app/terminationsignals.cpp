/*
 * Relays SIGTERM and SIGINT to the event loop through a self-pipe. The handler only writes one
 * byte. The socket notifier on the read end then calls drain on the UI thread, which empties the
 * pipe and runs the callback. The destructor puts back the default dispositions before it closes
 * the pipe.
 */
#include "app/terminationsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace netlocus {

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT};

// Written by the signal handler, which may run on any thread.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onTerminationSignal(int) {
    // The write may change errno while the interrupted code still depends on it, so errno is put
    // back afterwards.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)) {
    // Non-blocking, so that neither the handler's write into a full pipe nor drain's final read
    // can block.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot create the signal pipe");
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
    writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::drain() {
    char bytes[16];
    // Reads until the pipe is empty, so that signals arriving together lead to one call.
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_onSignal();
}

} // namespace netlocus
