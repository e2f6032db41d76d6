/*
 * Turns a Windows error number into message text for std::system_error.
 * WindowsSocketCategory::message() asks FormatMessageW() for the system's text. windowsErrorText()
 * then trims that text's trailing line breaks, spaces and periods and converts it to UTF-8. When
 * the system gives nothing, it falls back to the Winsock name from a fixed table, or to the bare
 * number. socketErrorCategory() hands out one static instance, so every error code made with it
 * shares a single category identity.
 */
#include "discovery/sockets/socketerror_win32.h"

#include "discovery/sockets/socketplatform.h"

#include <utility>

namespace netlocus {

namespace {

// The socket errors that the endpoint and the tools can meet, by the names Winsock gives them.
const char* socketErrorName(int error) {
    // A linear search of a small table, in which each number appears once.
    static constexpr std::pair<int, const char*> names[] = {
        {WSAEINTR, "WSAEINTR"},
        {WSAEACCES, "WSAEACCES"},
        {WSAEFAULT, "WSAEFAULT"},
        {WSAEINVAL, "WSAEINVAL"},
        {WSAEMFILE, "WSAEMFILE"},
        {WSAEWOULDBLOCK, "WSAEWOULDBLOCK"},
        {WSAENOTSOCK, "WSAENOTSOCK"},
        {WSAEMSGSIZE, "WSAEMSGSIZE"},
        {WSAENOPROTOOPT, "WSAENOPROTOOPT"},
        {WSAEPROTONOSUPPORT, "WSAEPROTONOSUPPORT"},
        {WSAEOPNOTSUPP, "WSAEOPNOTSUPP"},
        {WSAEAFNOSUPPORT, "WSAEAFNOSUPPORT"},
        {WSAEADDRINUSE, "WSAEADDRINUSE"},
        {WSAEADDRNOTAVAIL, "WSAEADDRNOTAVAIL"},
        {WSAENETDOWN, "WSAENETDOWN"},
        {WSAENETUNREACH, "WSAENETUNREACH"},
        {WSAENETRESET, "WSAENETRESET"},
        {WSAECONNRESET, "WSAECONNRESET"},
        {WSAENOBUFS, "WSAENOBUFS"},
        {WSAENOTCONN, "WSAENOTCONN"},
        {WSAEHOSTUNREACH, "WSAEHOSTUNREACH"},
        {WSASYSNOTREADY, "WSASYSNOTREADY"},
        {WSAVERNOTSUPPORTED, "WSAVERNOTSUPPORTED"},
        {WSANOTINITIALISED, "WSANOTINITIALISED"},
    };
    for (const auto& [number, name] : names)
        if (number == error)
            return name;
    // nullptr tells windowsErrorText() to give the number alone.
    return nullptr;
}

std::string utf8(std::wstring_view text) {
    // An empty view returns at once, so the conversion is never asked for zero characters.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // This first call, given no buffer, only measures the UTF-8 byte count; the explicit length
    // means no terminator is counted.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    // A failed measurement of 0 leaves the result empty.
    std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, converted.data(), size, nullptr,
                          nullptr);
    return converted;
}

// The system's text for `error` in the user's language, empty when the table has none.
std::wstring systemText(int error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer passed in. IGNORE_INSERTS leaves placeholders unfilled, since no
    // arguments are given.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // length counts wchar_t characters without the terminator; the text is copied before
    // LocalFree() releases it.
    std::wstring copy = length > 0 ? std::wstring(text, length) : std::wstring();
    ::LocalFree(text);
    return copy;
}

class WindowsSocketCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "Windows socket"; }
    std::string message(int error) const override {
        return windowsErrorText(error, systemText(error));
    }
};

} // namespace

std::string windowsErrorText(int error, std::wstring_view systemText) {
    // A text ending in a period, carriage return and line feed loses all three.
    while (!systemText.empty() && (systemText.back() == L'\r' || systemText.back() == L'\n' ||
                                   systemText.back() == L' ' || systemText.back() == L'.'))
        systemText.remove_suffix(1);
    if (!systemText.empty())
        return utf8(systemText);
    // An error missing from the table and from the system, such as 5, reads "Windows error 5".
    if (const char* name = socketErrorName(error))
        return "Windows socket error " + std::to_string(error) + " (" + name + ")";
    return "Windows error " + std::to_string(error);
}

const std::error_category& socketErrorCategory() {
    // A function-local static, built once on first use, so that every caller gets the same
    // category object.
    static const WindowsSocketCategory category;
    return category;
}

} // namespace netlocus
