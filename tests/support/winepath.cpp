#include "tests/support/winepath.h"

namespace netlocus::test {

// Slashes become backslashes and other chars are widened one by one after Z:.
std::wstring windowsPath(const std::string& linuxPath) {
    std::wstring path = L"Z:";
    for (const char c : linuxPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

} // namespace netlocus::test
