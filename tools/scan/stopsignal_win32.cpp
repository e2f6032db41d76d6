#include "console.h"
#include "consolecontrol.h"
#include "stopsignal.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <windows.h>

namespace netlocus::scan {

namespace {

// The console's events, watched while the one StopWatch lives.
std::optional<tools::ConsoleControl> console;

} // namespace

StopWatch::StopWatch() {
    console.emplace();
    m_handle = console->handle();
}

StopWatch::~StopWatch() {
    console.reset();
}

StopRequest StopWatch::take() const {
    const unsigned pending = console->take();
    if ((pending & tools::consoleTermination) != 0)
        return StopRequest::terminate;
    return (pending & tools::consoleInterrupt) != 0 ? StopRequest::interrupt : StopRequest::none;
}

void endAsStopped(StopRequest) {
    tools::restoreConsole();
    // What Windows' own handler gives a console program that Ctrl+C, Ctrl+Break or the closing
    // console ended; cmd shows it as -1073741510.
    std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

} // namespace netlocus::scan
