#include "ui/language/localeservice_posix.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace netlocus {

namespace {

// The value of the first of LC_ALL, LC_TIME and LANG that is set and not empty.
std::string_view governingLocale(const EnvironmentLookup& getenv) {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = getenv(name); value && *value)
            return value;
    }
    return {};
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QString currentLangId(const EnvironmentLookup& getenv) {
    // language[_territory][.codeset][@modifier]; "C" and "POSIX" fail the letter count below.
    const std::string_view locale = governingLocale(getenv);
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language.size() < 2 || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), isAsciiLetter))
        return QStringLiteral("en");

    return QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size())).toLower();
}

QString currentLangId() {
    return currentLangId([](const char* name) { return std::getenv(name); });
}

} // namespace netlocus
