// How a Windows error number reads in a message: the system's text, or a text naming the number
// where the system's message table has none. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace netlocus {

// `systemText` is what FormatMessageW() gave for `error`, empty when it gave nothing. The result
// is UTF-8, without the line break and the final period that the system's texts end in, so that
// it reads as "cannot bind 0.0.0.0:2198: <text>" does with a POSIX text. Without a system text:
// "Windows socket error 10048 (WSAEADDRINUSE)" for the socket errors that the endpoint meets,
// "Windows error N" for any other.
std::string windowsErrorText(int error, std::wstring_view systemText);

} // namespace netlocus
