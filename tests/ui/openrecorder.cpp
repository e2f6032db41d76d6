// Stands in for the browser that Windows' shell starts for a web address: the desktop shell test
// names it as the open command of "http" addresses, so that what the shell was handed lands in a
// file, byte for byte.
//
//   openrecorder.exe FILE ADDRESS
//
// Appends ADDRESS in UTF-8 and a line end to FILE. The exit status is 0, or 2 for a wrong command
// line and 3 when FILE cannot be written.

// shellapi.h needs what windows.h declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back(); // the terminating null
    return converted;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    int status = 2;
    if (arguments && count == 3) {
        status = 3;
        if (FILE* file = ::_wfopen(arguments[1], L"ab")) {
            const std::string line = utf8(arguments[2]) + "\n";
            if (std::fwrite(line.data(), 1, line.size(), file) == line.size())
                status = 0;
            if (std::fclose(file) != 0)
                status = 3;
        }
    } else {
        std::fputs("usage: openrecorder.exe FILE ADDRESS\n", stderr);
    }
    ::LocalFree(arguments);
    return status;
}
