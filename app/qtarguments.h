// What the program hands Qt after its own name: only the system's platform options, never the
// command line, which the program ignores.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace netlocus {

// One variable of the environment the program was started with, or null when it is unset.
using EnvironmentVariable = std::function<const char*(const char*)>;

// On Windows the window stays DPI-unaware, so that a desktop scaled above 100 % scales it as a
// picture; Qt would otherwise declare per-monitor awareness for the process. On a Wayland session
// that also serves X11 clients (Xwayland), the window goes through X11 unless Qt's platform was
// chosen with QT_QPA_PLATFORM. Nothing elsewhere.
std::vector<std::string> platformQtArguments(const EnvironmentVariable& environment);

} // namespace netlocus
