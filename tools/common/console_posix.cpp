#include "tools/common/console.h"

#include <cstdio>
#include <unistd.h>

namespace netlocus::tools {

void prepareStandardOutput() {
    // A terminal is line-buffered already.
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void restoreConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace netlocus::tools
