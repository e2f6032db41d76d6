// The locale service: the interface language code of the user's regional formats.
//
// The code is the ISO 639 language name, in lower case, of the locale that governs the formats
// (dates, times, numbers), not of the display language. On POSIX systems that is the locale of
// the date and time category (localeservice_posix.h); on Windows, the user's default locale
// (localeservice_win32.h). Each system's unit gives "en" when there is no code to be had.
#pragma once

#include <QString>

namespace netlocus {

// The code for this process's user.
QString currentLangId();

} // namespace netlocus
