// The Windows locale service: through the seam, the two calls it makes and the failures that
// Wine never shows; and under Wine, the code of the locale that the run was started in.
#include "ui/language/localeservice_win32.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

constexpr LCID german = 0x0407;

// GetUserDefaultLCID and GetLocaleInfoW of a user whose locale has the language name `name`,
// with a log of the locale calls and the failures a test asks for.
struct FakeLocale {
    struct Call {
        LCID locale;
        LCTYPE type;
        bool withBuffer;
        int length;
    };

    std::wstring name = L"de";
    bool lengthFails = false;
    bool nameFails = false;
    std::vector<Call> calls;

    LocaleApi api() {
        return {[] { return german; },
                [this](LCID locale, LCTYPE type, LPWSTR buffer, int length) {
                    calls.push_back({locale, type, buffer != nullptr, length});
                    const int needed = static_cast<int>(name.size()) + 1;
                    if (!buffer)
                        return lengthFails ? 0 : needed;
                    if (nameFails || length < needed)
                        return 0;
                    std::copy_n(name.c_str(), needed, buffer);
                    return needed;
                }};
    }
};

TEST(LocaleServiceCalls, TheLengthFirstThenTheNameInABufferOfThatLength) {
    FakeLocale user;
    EXPECT_EQ(currentLangId(user.api()), QStringLiteral("de"));
    ASSERT_EQ(user.calls.size(), 2u);
    for (const FakeLocale::Call& call : user.calls) {
        EXPECT_EQ(call.locale, german) << "both calls ask the user's default locale";
        EXPECT_EQ(call.type, static_cast<LCTYPE>(LOCALE_SISO639LANGNAME));
    }
    EXPECT_FALSE(user.calls[0].withBuffer);
    EXPECT_EQ(user.calls[0].length, 0);
    EXPECT_TRUE(user.calls[1].withBuffer);
    EXPECT_EQ(user.calls[1].length, 3) << "two letters and the NUL";
}

TEST(LocaleServiceCalls, TheNameIsLowerCasedAndMayHaveThreeLetters) {
    FakeLocale user;
    user.name = L"FIL";
    EXPECT_EQ(currentLangId(user.api()), QStringLiteral("fil"));
}

TEST(LocaleServiceCalls, AFailedSecondCallGivesEnglish) {
    FakeLocale user;
    user.nameFails = true;
    EXPECT_EQ(currentLangId(user.api()), QStringLiteral("en"));
    EXPECT_EQ(user.calls.size(), 2u);
}

// A second call with a length of 0 would only ask for the length again and write nothing.
TEST(LocaleServiceCalls, AFailedLengthCallGivesEnglishWithoutASecondCall) {
    FakeLocale user;
    user.lengthFails = true;
    EXPECT_EQ(currentLangId(user.api()), QStringLiteral("en"));
    EXPECT_EQ(user.calls.size(), 1u);
}

TEST(LocaleServiceCalls, AnEmptyNameGivesEnglish) {
    FakeLocale user;
    user.name.clear();
    EXPECT_EQ(currentLangId(user.api()), QStringLiteral("en"));
}

// Wine sets the user's default locale from LC_ALL when a process starts, so each locale is a run
// of this program of its own (tests/language/CMakeLists.txt holds the table), and
// NETLOCUS_EXPECTED_LANG_ID says what the system's own calls must give in it.
TEST(UserDefaultLocale, GivesItsLanguageName) {
    const char* expected = std::getenv("NETLOCUS_EXPECTED_LANG_ID");
    if (!expected)
        GTEST_SKIP() << "a run for one locale sets NETLOCUS_EXPECTED_LANG_ID";
    EXPECT_EQ(currentLangId(), QString::fromLatin1(expected))
        << "LC_ALL=" << (std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "(unset)");
}

} // namespace
} // namespace netlocus
