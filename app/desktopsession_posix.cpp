#include "app/desktopsession.h"
#include "app/terminationsignals.h"

#include <utility>

namespace netlocus {

// The session's end reaches a POSIX program as a signal; nothing else needs setting up.
struct DesktopSession::State {
    explicit State(std::function<void()> endRequested)
        : termination(std::move(endRequested)) {}

    TerminationSignals termination;
};

DesktopSession::DesktopSession(Handlers handlers)
    : m_state(std::make_unique<State>(std::move(handlers.endRequested))) {}

DesktopSession::~DesktopSession() = default;

} // namespace netlocus
