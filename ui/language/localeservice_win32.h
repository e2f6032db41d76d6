// The Windows locale service: the ISO 639 language name of the user's default locale, the one
// that governs the regional formats (not the display language).
//
// The two system calls are a seam, so that a test can make the rare failure happen that Wine
// never shows: the name's length is asked first, then the name with a buffer of that length.
#pragma once

#include "ui/language/localeservice.h"

#include <functional>
#include <windows.h>

namespace netlocus {

struct LocaleApi {
    std::function<LCID()> userDefaultLcid;                    // GetUserDefaultLCID
    std::function<int(LCID, LCTYPE, LPWSTR, int)> localeInfo; // GetLocaleInfoW
};

// The system's own calls.
LocaleApi systemLocaleApi();

// The language name in lower case ("de" for German (Germany)), or "en" when either call fails or
// the name is empty.
QString currentLangId(const LocaleApi& api);

} // namespace netlocus
