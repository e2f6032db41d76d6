// The locale service as a function of the environment, and the language component that asks it.
#include "ui/language/localeservice_posix.h"
#include "ui/language/tlang.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace netlocus {
namespace {

using Environment = std::map<std::string, std::string>;

// currentLangId is given a lookup that reads the map instead of the process environment. A missing
// name returns nullptr, so an unset variable stays distinct from one set to "". The returned
// pointers stay valid because the map outlives the call.
QString langIdFor(const Environment& environment) {
    return currentLangId([&](const char* name) -> const char* {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    });
}

// name labels the case in test output through PrintTo. environment lists the only variables that
// exist, and expected is the code that must come back.
struct LocaleCase {
    const char* name;
    Environment environment;
    const char* expected;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.name;
}

class CurrentLangId : public testing::TestWithParam<LocaleCase> {};

// One check covers every instantiated case. For example, LC_ALL "" with LC_TIME "de_DE.UTF-8" must
// give "de", because an empty variable counts as unset.
TEST_P(CurrentLangId, FollowsTheRegionalFormat) {
    EXPECT_EQ(langIdFor(GetParam().environment), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, CurrentLangId,
    testing::Values(
        LocaleCase{"LangOnly", {{"LANG", "de_DE.UTF-8"}}, "de"},
        LocaleCase{"LcTimeOverLang", {{"LC_TIME", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "fr"},
        LocaleCase{"LcAllOverLcTime",
                   {{"LC_ALL", "en_GB.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "de_DE"}},
                   "en"},
        LocaleCase{"EmptyLcAllCountsAsUnset",
                   {{"LC_ALL", ""}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}},
                   "de"},
        LocaleCase{"EmptyLcTimeCountsAsUnset",
                   {{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "pl_PL.UTF-8"}},
                   "pl"},
        // The governing variable decides even when its value is useless: no fall-through.
        LocaleCase{"LcAllOfCStopsTheSearch", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        LocaleCase{"NothingSet", {}, "en"},
        LocaleCase{"AllEmpty", {{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", ""}}, "en"}));

// The display language never counts, in either direction.
INSTANTIATE_TEST_SUITE_P(
    DisplayLanguageIgnored, CurrentLangId,
    testing::Values(
        LocaleCase{"GermanFormatEnglishDisplay",
                   {{"LC_TIME", "de_DE.UTF-8"},
                    {"LANG", "en_US.UTF-8"},
                    {"LANGUAGE", "en_US:en"},
                    {"LC_MESSAGES", "en_US.UTF-8"}},
                   "de"},
        LocaleCase{
            "GermanDisplayEnglishFormat",
            {{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "de_DE:de"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
            "en"},
        LocaleCase{
            "OnlyDisplayVariablesSet", {{"LANGUAGE", "ru"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "en"},
        LocaleCase{"OtherCategoriesIgnored",
                   {{"LC_NUMERIC", "fi_FI.UTF-8"}, {"LC_CTYPE", "fi_FI.UTF-8"}, {"LANG", "it_IT"}},
                   "it"}));

// What is taken of a locale name: the language part, lower case, two or three letters.
INSTANTIATE_TEST_SUITE_P(
    LocaleNames, CurrentLangId,
    testing::Values(LocaleCase{"FullName", {{"LANG", "de_DE.UTF-8@euro"}}, "de"},
                    LocaleCase{"LanguageAlone", {{"LANG", "ru"}}, "ru"},
                    LocaleCase{"WithCodesetOnly", {{"LANG", "nl.UTF-8"}}, "nl"},
                    LocaleCase{"WithModifierOnly", {{"LANG", "ca@valencia"}}, "ca"},
                    // Reported as they are; the caption table decides what they reach.
                    LocaleCase{"Swedish", {{"LANG", "sv_SE.UTF-8"}}, "sv"},
                    LocaleCase{"NorwegianOldName", {{"LANG", "no_NO.UTF-8"}}, "no"},
                    LocaleCase{"NorwegianBokmal", {{"LANG", "nb_NO.UTF-8"}}, "nb"},
                    LocaleCase{"ChineseTaiwan", {{"LANG", "zh_TW.UTF-8"}}, "zh"},
                    LocaleCase{"ThreeLetters", {{"LANG", "fil_PH.UTF-8"}}, "fil"},
                    LocaleCase{"UpperCaseLanguage", {{"LANG", "DE_de.UTF-8"}}, "de"},
                    LocaleCase{"C", {{"LANG", "C"}}, "en"},
                    LocaleCase{"CUtf8", {{"LANG", "C.UTF-8"}}, "en"},
                    LocaleCase{"Posix", {{"LANG", "POSIX"}}, "en"},
                    LocaleCase{"OneLetter", {{"LANG", "d_DE"}}, "en"},
                    LocaleCase{"FourLetters", {{"LANG", "deut_DE"}}, "en"},
                    LocaleCase{"HyphenForm", {{"LANG", "de-DE"}}, "en"},
                    LocaleCase{"Path", {{"LANG", "/usr/lib/locale/de_DE"}}, "en"},
                    LocaleCase{"LeadingBlank", {{"LANG", " de_DE"}}, "en"},
                    LocaleCase{"Digits", {{"LANG", "12_34"}}, "en"},
                    LocaleCase{"NonAscii", {{"LANG", "d\xc3\xa9_DE"}}, "en"},
                    LocaleCase{"OnlySeparators", {{"LANG", "_.@"}}, "en"}));

// Sets or unsets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    // One variable to change for the scope. A value of nullopt removes the variable instead of
    // setting it.
    struct Setting {
        std::string name;
        std::optional<std::string> value; // nullopt: unset
    };

    // The old value is copied into a std::string before apply runs, because setenv or unsetenv may
    // invalidate the pointer that getenv returned. emplace keeps the first saved value if a name
    // appears twice, so restoring goes back to the value from before the scope.
    ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings) {
            const char* old = std::getenv(name.c_str());
            m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
            apply(name, value);
        }
    }
    // Each saved name is restored once, in map order, to its earlier value, or it is unset if it
    // was absent.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved)
            apply(name, value);
    }
    // Copying would restore the same variables twice, the second time possibly over a newer
    // scope's values.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

// LANGUAGE is French and LANG is English, yet LC_TIME decides the result. The test also shows that
// AutoSelect starts true, and that SetLang's "nl" holds only until Loaded replaces it with "de".
TEST(TLang, LoadedTakesTheProcessLocalesCode) {
    const ScopedEnvironment environment{{"LC_ALL", std::nullopt},
                                        {"LC_TIME", "de_DE.UTF-8"},
                                        {"LANG", "en_US.UTF-8"},
                                        {"LANGUAGE", "fr"}};
    TLang lang;
    EXPECT_TRUE(lang.AutoSelect());
    lang.SetLang(QStringLiteral("nl"));
    EXPECT_EQ(lang.Lang(), QStringLiteral("nl")) << "the stored code holds until loading ends";
    lang.Loaded();
    EXPECT_EQ(lang.Lang(), QStringLiteral("de"));
}

// With LC_ALL and LC_TIME unset, LANG decides. The C locale has no language part, so Loaded gives
// "en".
TEST(TLang, LoadedGivesEnglishInTheCLocale) {
    const ScopedEnvironment environment{
        {"LC_ALL", std::nullopt}, {"LC_TIME", std::nullopt}, {"LANG", "C.UTF-8"}};
    TLang lang;
    lang.SetLang(QStringLiteral("nl"));
    lang.Loaded();
    EXPECT_EQ(lang.Lang(), QStringLiteral("en"));
}

// With auto-select off, Loaded leaves "nl" in place even though LC_ALL names German.
TEST(TLang, WithoutAutoSelectTheStoredCodeStays) {
    const ScopedEnvironment environment{{"LC_ALL", "de_DE.UTF-8"}};
    TLang lang;
    lang.SetLang(QStringLiteral("nl"));
    lang.SetAutoSelect(false);
    lang.Loaded();
    EXPECT_EQ(lang.Lang(), QStringLiteral("nl"));
}

} // namespace
} // namespace netlocus
