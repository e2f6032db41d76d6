#include "tools/common/console.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace netlocus::tools {

namespace {

// The console's output code page before ours; 0 while we changed none.
UINT originalCodePage = 0;

} // namespace

void prepareStandardOutput() {
    // Binary mode: lines end with LF alone (JSON Lines, the simulator's reports), in a pipe and a
    // file as on any other system, and the console starts a new line at LF all the same.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The code page belongs to the console, which the shell that started us goes on using.
    // Without a console (output to a pipe or a file) there is none to change.
    const UINT current = ::GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        originalCodePage = current;
        std::atexit(restoreConsole);
    }
    // Windows' C runtime has no line buffering and leaves the console unbuffered, which hands
    // the console each byte on its own, so that it shows a character of several bytes as two
    // replacement characters (measured under Wine). Fully buffered instead, large enough for any
    // ordinary line, since every line and message is flushed on its own.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
}

void restoreConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (originalCodePage != 0)
        ::SetConsoleOutputCP(originalCodePage);
    originalCodePage = 0;
}

} // namespace netlocus::tools
