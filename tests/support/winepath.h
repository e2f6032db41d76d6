// A path of the Linux build tree as a Windows program under Wine sees it.
#pragma once

#include <string>

namespace netlocus::test {

// Drive Z: is the root: "/a/b" is "Z:\a\b".
std::wstring windowsPath(const std::string& linuxPath);

} // namespace netlocus::test
