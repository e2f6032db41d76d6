// The Windows program's terms with the desktop, on netlocus.exe itself: the window's frame as
// Windows has it, shown and started maximised; the end of the session while the window is up and
// while the failed start's box is up (tests/e2e/windows drives the window, the show command and
// the box through X). Windows sends the session's end to every
// top-level window as WM_QUERYENDSESSION and then WM_ENDSESSION; the test sends them to the
// program's window as the system would. (Wine reports any other process's window as
// per-monitor DPI-aware, so the window's DPI unawareness cannot be checked from here.) Each case
// runs in the test networks that tests/app/CMakeLists.txt names for it: the window comes up in
// "lan" (and in "loopback", without a network to search); the start fails in "refused".
// That the window, endpoint and all, is torn down before the process ends only the window can
// tell: those cases run netlocus-counted, the same main block and window, which writes its
// window's counts on standard error as the window goes.
#include "tests/support/networkguard.h"
#include "tests/support/waits.h"
#include "tests/support/winepath.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <windows.h>

namespace netlocus::test {
namespace {

// The window's counts, which netlocus-counted writes once its window is destroyed.
constexpr const char* countsWritten = "netlocus: read events ";

// A program, started with its standard error in a pipe and, where given, a start-up show command
// as a shortcut hands it over. Ended at the latest with the test.
class Program {
public:
    explicit Program(const char* linuxPath, std::optional<WORD> show = std::nullopt) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!::CreatePipe(&m_errors, &write, &inherit, 0))
            throw std::runtime_error("CreatePipe failed");
        ::SetHandleInformation(m_errors, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        if (show) {
            startup.dwFlags |= STARTF_USESHOWWINDOW;
            startup.wShowWindow = *show;
        }
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = write;
        std::wstring path = windowsPath(linuxPath);
        std::wstring commandLine = L"\"" + path + L"\"";
        const BOOL started = ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr,
                                              TRUE, 0, nullptr, nullptr, &startup, &m_process);
        ::CloseHandle(write);
        if (!started)
            throw std::runtime_error(std::string("cannot start ") + linuxPath + ": error " +
                                     std::to_string(::GetLastError()));
    }
    ~Program() {
        if (!exitCode())
            ::TerminateProcess(m_process.hProcess, 99);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_errors);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The program's visible top-level window with this title, once there is one.
    HWND waitForWindow(const wchar_t* title) const {
        HWND found = nullptr;
        waitUntil([&] {
            found = nullptr;
            HWND window = nullptr;
            while ((window = ::FindWindowExW(nullptr, window, nullptr, title))) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                if (owner == m_process.dwProcessId && ::IsWindowVisible(window)) {
                    found = window;
                    return true;
                }
            }
            return exitCode().has_value();
        });
        return found;
    }

    // The exit status, once the program has ended.
    std::optional<DWORD> exitCode() const {
        DWORD code = 0;
        if (::WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0 ||
            !::GetExitCodeProcess(m_process.hProcess, &code))
            return std::nullopt;
        return code;
    }
    std::optional<DWORD> waitForExit() const {
        waitUntil([&] { return exitCode().has_value(); });
        return exitCode();
    }

    // Everything the program wrote on standard error, once it has ended. Read as far as it lies
    // in the pipe: under Wine a process that the program started may hold the pipe open.
    std::string errorOutput() const {
        std::string text;
        char buffer[4096];
        DWORD available = 0;
        DWORD read = 0;
        while (::PeekNamedPipe(m_errors, nullptr, 0, nullptr, &available, nullptr) &&
               available > 0 &&
               ::ReadFile(m_errors, buffer, std::min<DWORD>(available, sizeof buffer), &read,
                          nullptr) &&
               read > 0)
            text.append(buffer, read);
        return text;
    }

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_errors = nullptr;
};

// Sends a message as the system sends the session's end: synchronously, answered or not within
// the ceiling. Nothing when the program ended before it answered.
std::optional<LRESULT> sendSessionMessage(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam = ENDSESSION_LOGOFF) {
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                               static_cast<UINT>(waitCeiling().count()), &answer))
        return std::nullopt;
    return static_cast<LRESULT>(answer);
}

using DesktopTest = InsideTestNetwork;

// A forced end of the session sends the notice alone. Qt would answer it and end its event loop;
// the program instead ends within it, so Windows never has to end it half-way. Without a network
// to search, the window comes up all the same (its list says why it stays empty).
TEST_F(DesktopTest, TheSessionsEndEndsTheProgramFromWithinItsNoticeAfterTheTeardown) {
    Program program(NETLOCUS_COUNTED_PROGRAM);
    const HWND window = program.waitForWindow(L"Netlocus");
    ASSERT_TRUE(window) << "no window; exit status " << program.exitCode().value_or(259);
    EXPECT_EQ(sendSessionMessage(window, WM_ENDSESSION, TRUE, ENDSESSION_CRITICAL), std::nullopt)
        << "the notice was answered";
    EXPECT_EQ(program.waitForExit(), std::optional<DWORD>(0));
    EXPECT_NE(program.errorOutput().find(countsWritten), std::string::npos)
        << "the window, with its endpoint, is destroyed before the process ends";
}

// The question closes the window, so the program ends whether the log-off then goes ahead or not.
TEST_F(DesktopTest, ALogOffIsAgreedToAndEndsTheProgramWithStatus0WhetherItGoesAheadOrNot) {
    for (const bool goesAhead : {true, false}) {
        Program program(NETLOCUS_COUNTED_PROGRAM);
        const HWND window = program.waitForWindow(L"Netlocus");
        ASSERT_TRUE(window) << "no window; exit status " << program.exitCode().value_or(259);
        EXPECT_EQ(sendSessionMessage(window, WM_QUERYENDSESSION, 0), std::optional<LRESULT>(TRUE));
        sendSessionMessage(window, WM_ENDSESSION, goesAhead ? TRUE : FALSE);
        EXPECT_EQ(program.waitForExit(), std::optional<DWORD>(0)) << goesAhead;
        EXPECT_NE(program.errorOutput().find(countsWritten), std::string::npos) << goesAhead;
    }
}

// What Windows says of a window's frame: the style bits that make it, whether it is maximised, and
// its client area.
struct Frame {
    LONG_PTR style = 0; // only the bits below
    bool zoomed = false;
    LONG clientWidth = 0;
    LONG clientHeight = 0;
    bool operator==(const Frame&) const = default;
};

constexpr std::pair<LONG_PTR, const char*> frameBits[] = {
    {WS_CAPTION, "WS_CAPTION"},         {WS_DLGFRAME, "WS_DLGFRAME"},
    {WS_THICKFRAME, "WS_THICKFRAME"},   {WS_SYSMENU, "WS_SYSMENU"},
    {WS_MINIMIZEBOX, "WS_MINIMIZEBOX"}, {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
};

void PrintTo(const Frame& frame, std::ostream* out) {
    const char* separator = "";
    for (const auto& [bit, name] : frameBits)
        if ((frame.style & bit) == bit) {
            *out << separator << name;
            separator = "|";
        }
    *out << (frame.zoomed ? ", maximised" : "") << ", client area " << frame.clientWidth << " x "
         << frame.clientHeight;
}

Frame frameOf(HWND window) {
    LONG_PTR bits = 0;
    for (const auto& [bit, name] : frameBits)
        bits |= bit;
    RECT client{};
    ::GetClientRect(window, &client);
    return {::GetWindowLongPtrW(window, GWL_STYLE) & bits, ::IsZoomed(window) != FALSE,
            client.right - client.left, client.bottom - client.top};
}

// A title bar and a thin frame that cannot be dragged to another size (a sizing frame would show
// resize cursors on every edge, and Wine would give the X window manager no fixed size), no
// system menu and no title bar buttons; started maximised from a shortcut it is maximised all
// the same, with its client area as it was.
TEST_F(DesktopTest, TheWindowHasATitleBarAndAThinFixedFrameWithoutButtonsAlsoMaximised) {
    const Frame shown{WS_CAPTION | WS_DLGFRAME, false, 250, 289};
    Frame maximised = shown;
    maximised.zoomed = true;
    const struct {
        const char* what;
        std::optional<WORD> show;
        Frame expected;
    } cases[] = {
        {"no show command", std::nullopt, shown},
        {"show command 3", SW_SHOWMAXIMIZED, maximised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program program(NETLOCUS_PROGRAM, c.show);
        const HWND window = program.waitForWindow(L"Netlocus");
        ASSERT_TRUE(window) << "no window; exit status " << program.exitCode().value_or(259);
        // The start-up show command comes once the window is shown.
        waitUntil([&] { return frameOf(window) == c.expected; });
        EXPECT_EQ(frameOf(window), c.expected);
    }
}

// The box's static text control, as every message box has it.
std::wstring boxText(HWND box) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
    return text;
}

TEST_F(DesktopTest, TheFailedStartsBoxEndsTheProgramWithStatus1WhenTheSessionEnds) {
    Program program(NETLOCUS_PROGRAM);
    const HWND box = program.waitForWindow(L"Application Error");
    ASSERT_TRUE(box) << "no box; exit status " << program.exitCode().value_or(259);
    EXPECT_EQ(boxText(box).rfind(L"EIdSocketError: ", 0), 0u);
    EXPECT_EQ(sendSessionMessage(box, WM_QUERYENDSESSION, 0), std::optional<LRESULT>(TRUE));
    EXPECT_EQ(sendSessionMessage(box, WM_ENDSESSION, TRUE), std::nullopt)
        << "the program ends from within the notice";
    EXPECT_EQ(program.waitForExit(), std::optional<DWORD>(1));
}

} // namespace
} // namespace netlocus::test
