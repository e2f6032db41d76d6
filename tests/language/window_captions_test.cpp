// The captions the window shows, for the environment it starts in: the whole path from the
// process environment through the language component to the buttons, as the program runs it.
// The window broadcasts when it is created, so this runs only inside the test network.
#include "tests/support/networkguard.h"
#include "ui/controls/tbutton.h"
#include "ui/language/tlang.h"
#include "ui/mainunit.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace netlocus {
namespace {

struct Variable {
    const char* name;
    const char* value; // null: unset
};

struct WindowCase {
    const char* name;
    std::vector<Variable> environment;
    const char* lang;
    const char* search; // UTF-8
    const char* exit;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// Every variable that could sway the choice, unset unless the case sets it.
const char* const localeVariables[] = {"LC_ALL", "LC_TIME", "LANG", "LANGUAGE", "LC_MESSAGES"};

class WindowCaptions : public test::InsideTestNetwork,
                       public testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* name : localeVariables) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::unsetenv(name);
        }
        for (const Variable& variable : GetParam().environment)
            if (variable.value)
                ::setenv(variable.name, variable.value, 1);
    }

    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_P(WindowCaptions, FollowTheRegionalFormat) {
    const WindowCase& c = GetParam();
    const auto window = createForm<TOrvelLumoraNetlocus>();
    EXPECT_EQ(window->Lang1->Lang(), QString::fromLatin1(c.lang));
    EXPECT_EQ(window->Button1->text(), QString::fromUtf8(c.search));
    EXPECT_EQ(window->Button2->text(), QString::fromUtf8(c.exit));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, WindowCaptions,
    testing::Values(
        WindowCase{"GermanFormatEnglishDisplay",
                   {{"LC_TIME", "de_DE.UTF-8"},
                    {"LANG", "en_US.UTF-8"},
                    {"LANGUAGE", "en_US:en"},
                    {"LC_MESSAGES", "en_US.UTF-8"}},
                   "de",
                   "Suche . . .",
                   "Beenden"},
        WindowCase{"GermanDisplayEnglishFormat",
                   {{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "de"}, {"LC_MESSAGES", "de_DE.UTF-8"}},
                   "en",
                   "Search . . .",
                   "Exit"},
        WindowCase{
            "EmptyLcAll", {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, "ru", "Поиск . . .", "Выход"},
        WindowCase{"SwedishLocale", {{"LANG", "sv_SE.UTF-8"}}, "sv", "Sök . . .", "Avsluta"},
        WindowCase{"ChineseLocale", {{"LANG", "zh_CN.UTF-8"}}, "zh", "查找中 . . .", "结束"},
        // The stored "nl" never shows through: without a locale the code is "en".
        WindowCase{"NoLocaleAtAll", {}, "en", "Search . . .", "Exit"},
        WindowCase{"CLocale", {{"LANG", "C.UTF-8"}}, "en", "Search . . .", "Exit"}));

} // namespace
} // namespace netlocus
