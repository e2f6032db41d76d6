#include "app/qtarguments.h"

namespace netlocus {

// The windows platform plugin's option: 0 is PROCESS_DPI_UNAWARE.
std::vector<std::string> platformQtArguments(const EnvironmentVariable&) {
    return {"-platform", "windows:dpiawareness=0"};
}

} // namespace netlocus
