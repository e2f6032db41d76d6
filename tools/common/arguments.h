// The program's command line as UTF-8 text, as the option readers take it. On POSIX that is argv
// itself; on Windows argv is in the ANSI code page, which cannot hold every name a user may type
// (an interface's name, a file's), so the command line's UTF-16 text is converted instead.
#pragma once

#include <string>
#include <vector>

namespace netlocus::tools {

class Arguments {
public:
    Arguments(int argc, char** argv);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    int count() const { return static_cast<int>(m_pointers.size()); }
    const char* const* values() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<const char*> m_pointers;
};

} // namespace netlocus::tools
