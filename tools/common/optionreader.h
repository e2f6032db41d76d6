// Walks a tool's command line one argument at a time: long options as "--name value" or
// "--name=value", "-h", and whatever else the tool makes of the rest. It only splits; what an
// option means, and which need values, is the tool's to say.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace netlocus::tools {

// A command line that cannot be run; what() says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OptionReader {
public:
    // Reads argv[1] to argv[argc - 1].
    OptionReader(int argc, const char* const* argv);

    // Moves to the next argument; false when none is left.
    bool next();
    // The argument as given.
    const std::string& argument() const { return m_argument; }
    // The argument without its "=value", where it is a long option that has one.
    const std::string& name() const { return m_name; }
    // The option's value: what follows its "=", else the next argument, which it then uses up.
    // Throws UsageError when there is none.
    std::string value();
    // Throws UsageError when the option was given a value with "=".
    void noValue() const;

private:
    int m_argc;
    const char* const* m_argv;
    int m_index = 0;
    std::string m_argument;
    std::string m_name;
    std::optional<std::string> m_inlineValue;
};

} // namespace netlocus::tools
