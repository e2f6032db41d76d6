#include "tools/common/arguments.h"

// shellapi.h needs what windows.h declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace netlocus::tools {

namespace {

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back(); // the terminating NUL
    return converted;
}

} // namespace

Arguments::Arguments(int argc, char** argv) {
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            m_texts.push_back(utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        m_texts.assign(argv, argv + argc); // what the C runtime made of it, then
    }
    for (const std::string& text : m_texts)
        m_pointers.push_back(text.c_str());
}

} // namespace netlocus::tools
