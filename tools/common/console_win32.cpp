#include "console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace netlocus::tools {

void prepareStandardOutput() {
    // Binary mode: lines end with LF alone (JSON Lines, the simulator's reports), in a pipe and a
    // file as on any other system, and the console starts a new line at LF all the same.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Fails harmlessly when there is no console (output to a pipe or a file).
    ::SetConsoleOutputCP(CP_UTF8);
    // Windows' C runtime has no line buffering and leaves the console unbuffered, which would
    // hand the console a character split across writes; fully buffered instead, since every
    // printed line is flushed on its own.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
}

} // namespace netlocus::tools
