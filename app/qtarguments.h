// What the program hands Qt after its own name: only the system's platform options, never the
// command line, which the program ignores.
#pragma once

#include <string>
#include <vector>

namespace netlocus {

// On Windows the window stays DPI-unaware, so that a desktop scaled above 100 % scales it as a
// picture; Qt would otherwise declare per-monitor awareness for the process. Nothing elsewhere.
std::vector<std::string> platformQtArguments();

} // namespace netlocus
