// SIGTERM and SIGINT, the ways a Linux desktop or terminal asks a program to end, turned into a
// call on the UI thread. The signal handler only writes a byte to a pipe; a socket notifier on
// the pipe's other end makes the call from the event loop. One instance at a time.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace netlocus {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void()> onSignal);
    // Restores the default dispositions and closes the pipe.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void drain();

    std::function<void()> m_onSignal;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace netlocus
