// Runs a program and reads the message boxes that it shows: each box's text goes into a file and
// its OK button is pressed, and the program's exit status is passed on. The installer tests read
// with it what a refused install says, which Windows Installer shows in a box and, under Wine,
// writes to no log.
//
//   messageboxreader.exe FILE PROGRAM [ARG...]
//
// FILE receives the texts as UTF-8, one box after the other, each ending in a line end; it is
// made only if a box came. The exit status is the program's, or 2 for a wrong command line, 3
// when the program cannot start and 4 when FILE cannot be written.

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int kUsage = 2;
constexpr int kCannotStart = 3;
constexpr int kCannotWrite = 4;
constexpr DWORD kPollMilliseconds = 50;

// One argument as the C runtime's command-line parser reads it back: quoted, with the backslashes
// before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

struct Search {
    DWORD processId;
    const std::vector<HWND>* read;
    HWND found;
};

// A message box is a shown dialog (class "#32770") of the process.
BOOL CALLBACK findBox(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[16] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    if (processId != search.processId || std::wcscmp(className, L"#32770") != 0 ||
        !IsWindowVisible(window))
        return TRUE;
    for (const HWND read : *search.read) {
        if (read == window)
            return TRUE;
    }
    search.found = window;
    return FALSE;
}

// The box's text is a static control beside the icon's, which has none.
BOOL CALLBACK collectStaticText(HWND child, LPARAM parameter) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, static_cast<int>(std::size(className)));
    const int length = GetWindowTextLengthW(child);
    if (_wcsicmp(className, L"Static") != 0 || length == 0)
        return TRUE;
    std::wstring part(static_cast<std::size_t>(length) + 1, L'\0');
    part.resize(static_cast<std::size_t>(GetWindowTextW(child, part.data(), length + 1)));
    *reinterpret_cast<std::wstring*>(parameter) += part + L"\n";
    return TRUE;
}

std::string toUtf8(const std::wstring& text) {
    const int wide = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

bool appendToFile(const wchar_t* path, const std::string& content) {
    FILE* file = _wfopen(path, L"ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputws(L"usage: messageboxreader.exe FILE PROGRAM [ARG...]\n", stderr);
        return kUsage;
    }
    std::wstring commandLine = quoted(argv[2]);
    for (int index = 3; index < argc; ++index)
        commandLine += L" " + quoted(argv[index]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fwprintf(stderr, L"messageboxreader.exe: cannot start %ls (error %lu)\n", argv[2],
                      GetLastError());
        return kCannotStart;
    }
    CloseHandle(process.hThread);

    std::vector<HWND> read;
    while (WaitForSingleObject(process.hProcess, kPollMilliseconds) == WAIT_TIMEOUT) {
        Search search{process.dwProcessId, &read, nullptr};
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr)
            continue;
        std::wstring text;
        EnumChildWindows(search.found, collectStaticText, reinterpret_cast<LPARAM>(&text));
        if (text.empty())
            continue; // shown before its text was set; read again at the next look
        if (!appendToFile(argv[1], toUtf8(text)))
            return kCannotWrite;
        read.push_back(search.found);
        PostMessageW(search.found, WM_COMMAND, IDOK, 0);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
