/*
 * Keeps an index into argv and, for the current argument, its name and any value after "=", which
 * value() returns in place of using up the next argument.
 */
#include "tools/common/optionreader.h"

namespace netlocus::tools {

OptionReader::OptionReader(int argc, const char* const* argv)
    : m_argc(argc)
    , m_argv(argv) {}

bool OptionReader::next() {
    if (++m_index >= m_argc)
        return false;
    m_argument = m_argv[m_index];
    m_name = m_argument;
    m_inlineValue.reset();
    // Only arguments that start with "--" split at the first "=": "--port=80" gives the name
    // "--port" and the value "80", while "-x=1" stays whole.
    if (const auto equals = m_argument.find('=');
        m_argument.starts_with("--") && equals != std::string::npos) {
        m_inlineValue = m_argument.substr(equals + 1);
        m_name.resize(equals);
    }
    return true;
}

std::string OptionReader::value() {
    if (m_inlineValue)
        return *m_inlineValue;
    if (m_index + 1 >= m_argc)
        throw UsageError(m_name + " needs a value");
    return m_argv[++m_index];
}

void OptionReader::noValue() const {
    if (m_inlineValue)
        throw UsageError(m_name + " takes no value");
}

void OptionReader::rejectValue(const std::string& value, std::string_view expected) const {
    throw UsageError(m_name + ": '" + value + "' is not " + std::string(expected));
}

} // namespace netlocus::tools
