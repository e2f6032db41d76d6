// The POSIX locale service, as a function of the environment.
//
// The governing locale is the one of the date and time category by POSIX precedence: LC_ALL, else
// LC_TIME, else LANG, an empty variable counting as unset. The display language (LANGUAGE,
// LC_MESSAGES) plays no part, which is why this does not ask QLocale::system(): that follows the
// display language and renames some languages (no to nb).
#pragma once

#include "ui/language/localeservice.h"

#include <functional>

namespace netlocus {

// Looks up one environment variable; null when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The language part of the governing locale name ("de" for de_DE.UTF-8@euro), or "en" when there
// is none to be had: no variable set, "C", "POSIX", or a language part that is not two or three
// ASCII letters.
QString currentLangId(const EnvironmentLookup& getenv);

} // namespace netlocus
