#include "ui/language/localeservice_win32.h"

#include <vector>

namespace netlocus {

LocaleApi systemLocaleApi() {
    return {::GetUserDefaultLCID, ::GetLocaleInfoW};
}

QString currentLangId(const LocaleApi& api) {
    const QString fallback = QStringLiteral("en");
    const LCID locale = api.userDefaultLcid();
    // The length counts the terminating NUL. A failed length call must not reach the second
    // call: with a length of 0 that one would ask for the length again and write nothing.
    const int length = api.localeInfo(locale, LOCALE_SISO639LANGNAME, nullptr, 0);
    if (length <= 0)
        return fallback;
    std::vector<wchar_t> name(static_cast<std::size_t>(length));
    const int written = api.localeInfo(locale, LOCALE_SISO639LANGNAME, name.data(), length);
    if (written <= 1 || written > length)
        return fallback;
    return QString::fromWCharArray(name.data(), written - 1).toLower();
}

QString currentLangId() {
    return currentLangId(systemLocaleApi());
}

} // namespace netlocus
