// Starts a program as a shortcut or the shell does, with a start-up show state, and passes its
// exit status on: the window's end-to-end tests start netlocus.exe through it under Wine.
//
//   showlauncher.exe SHOW PROGRAM
//
// SHOW is the show command (SW_MAXIMIZE 3, SW_SHOWMINNOACTIVE 7, ...) that the program finds in
// its start-up information, marked as given with STARTF_USESHOWWINDOW. PROGRAM is a Windows path.
// The exit status is the program's, or 2 for a wrong command line and 3 when it cannot start.

// shellapi.h needs what windows.h declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int kUsage = 2;
constexpr int kCannotStart = 3;

bool parseShowCommand(const wchar_t* text, WORD& show) {
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text, &end, 10);
    if (*text == L'\0' || *end != L'\0' || value > SW_MAX)
        return false;
    show = static_cast<WORD>(value);
    return true;
}

int launch(WORD show, const wchar_t* program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    // A Windows path holds no quote, so quoting it whole makes it one argument.
    std::wstring commandLine = std::wstring(L"\"") + program + L"\"";
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "showlauncher: cannot start %ls: Windows error %lu\n", program,
                     ::GetLastError());
        return kCannotStart;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    WORD show = 0;
    int status = kUsage;
    if (arguments && count == 3 && parseShowCommand(arguments[1], show))
        status = launch(show, arguments[2]);
    else
        std::fputs("usage: showlauncher.exe SHOW PROGRAM\n", stderr);
    ::LocalFree(arguments);
    return status;
}
