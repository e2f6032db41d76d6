// Standard output as the tools' results need it, set up once at the start of main().
#pragma once

namespace netlocus::tools {

// Lines reach a pipe or a file as they are printed, and every byte is written as it is: UTF-8
// and LF line ends, the same bytes as on any other system. On Windows the console also shows
// that UTF-8 as text (console output code page CP_UTF8) until the program ends, and both streams
// are buffered, so flush standard error after each message too.
void prepareStandardOutput();

// Flushes standard output and error and gives the console back as the program found it (on Windows
// its output code page). Runs by itself when main() returns or exit() is called; a program that
// ends otherwise calls it first.
void restoreConsole();

} // namespace netlocus::tools
