// Walks a tool's command line one argument at a time: long options as "--name value" or
// "--name=value", "-h", and whatever else the tool makes of the rest. It splits and reads
// numbers; what an option means, and which need values, is the tool's to say.
#pragma once

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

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
    // The option's value as a number from `least` to `most`: digits only for a whole Number;
    // for a floating-point one digits with an optional fraction ("2", "0.25"), no exponent.
    // Throws UsageError "NAME: 'VALUE' is not EXPECTED" otherwise ("a port (1-65535)").
    template <typename Number>
    Number number(std::string_view expected, Number least = 0,
                  Number most = std::numeric_limits<Number>::max());

private:
    [[noreturn]] void rejectValue(const std::string& value, std::string_view expected) const;

    int m_argc;
    const char* const* m_argv;
    int m_index = 0;
    std::string m_argument;
    std::string m_name;
    std::optional<std::string> m_inlineValue;
};

template <typename Number>
Number OptionReader::number(std::string_view expected, Number least, Number most) {
    const std::string text = value();
    const char* const end = text.data() + text.size();
    Number parsed{};
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<Number>)
        result = std::from_chars(text.data(), end, parsed, std::chars_format::fixed);
    else
        result = std::from_chars(text.data(), end, parsed);
    // A NaN fails both comparisons.
    if (text.empty() || result.ec != std::errc() || result.ptr != end ||
        !(parsed >= least && parsed <= most))
        rejectValue(text, expected);
    return parsed;
}

} // namespace netlocus::tools
