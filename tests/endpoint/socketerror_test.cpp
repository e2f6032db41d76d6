// How a Windows error number reads: the system's text trimmed to fit "action: text", or a text
// that names the number where the system has none.
#include "discovery/sockets/socketerror_win32.h"
#include "discovery/sockets/socketplatform.h"

#include <gtest/gtest.h>

namespace netlocus {
namespace {

TEST(WindowsErrorText, TrimsTheSystemsTextOrNamesTheNumber) {
    struct Case {
        int error;
        std::wstring_view systemText;
        std::string expected;
    };
    const Case cases[] = {
        {WSAEADDRINUSE, L"Only one usage of each socket address is normally permitted.\r\n",
         "Only one usage of each socket address is normally permitted"},
        {WSAECONNRESET, L"Connection reset by peer.\r\n", "Connection reset by peer"},
        {WSAEMSGSIZE, L"Message too long", "Message too long"},
        {WSAEACCES, L"Zugriff verweigert \u00e4\u00f6\u00fc.\r\n",
         "Zugriff verweigert \xc3\xa4\xc3\xb6\xc3\xbc"},
        {WSAEADDRINUSE, L"", "Windows socket error 10048 (WSAEADDRINUSE)"},
        {WSAEMSGSIZE, L"\r\n", "Windows socket error 10040 (WSAEMSGSIZE)"},
        {WSAENETUNREACH, L"", "Windows socket error 10051 (WSAENETUNREACH)"},
        {123456, L"", "Windows error 123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(windowsErrorText(c.error, c.systemText), c.expected);
    }
}

// The system's table has no text for this number, so the category falls back to naming it.
TEST(WindowsErrorText, TheCategoryNamesANumberThatTheSystemHasNoTextFor) {
    EXPECT_EQ(socketErrorCategory().message(0x2FFFFFFF), "Windows error 805306367");
    const std::string inUse = socketErrorCategory().message(WSAEADDRINUSE);
    ASSERT_FALSE(inUse.empty());
    EXPECT_EQ(inUse.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(inUse.back(), '.');
}

} // namespace
} // namespace netlocus
