// Which look a control gets: its look name, then the names derived from its class, first in the
// window's theme and then in the fallback, without regard to case.
#include "ui/theme/stylebook.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace netlocus {
namespace {

// The request carries a look name and two class names, the control's own and its parent's; `what`
// only names the test case.
struct LookupCase {
    const char* what;
    LookRequest request;
    const char* expected; // nullptr: no look
};

class WindowThemeLookup : public testing::TestWithParam<LookupCase> {};

// A default-constructed book already holds the window theme's looks.
TEST_P(WindowThemeLookup, Resolves) {
    const TStyleBook book;
    const Look* look = book.resolve(GetParam().request);
    if (GetParam().expected == nullptr) {
        // Only on failure does this print the name of the look that should not have been found.
        EXPECT_EQ(look, nullptr) << look->name().toStdString();
    } else {
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->name().toStdString(), GetParam().expected);
    }
}

// The List request finds no "ListBox1Style1", so it falls to the class name: "TListBox" becomes
// "ListBoxstyle", matched to "listboxstyle" with case ignored. Likewise the Entry request:
// "TnlcListBoxItem" finds nothing, and the parent "TListBoxItem" gives "listboxitemstyle".
INSTANTIATE_TEST_SUITE_P(
    Theme, WindowThemeLookup,
    testing::Values(
        LookupCase{"Search", {"Button1Style1", "TButton", "TCustomButton"}, "Button1Style1"},
        LookupCase{"Exit, case", {"BUTTON1STYLE1", "TButton", "TCustomButton"}, "Button1Style1"},
        LookupCase{"List", {"ListBox1Style1", "TListBox", "TCustomListBox"}, "listboxstyle"},
        LookupCase{"Entry", {"", "TnlcListBoxItem", "TListBoxItem"}, "listboxitemstyle"},
        LookupCase{
            "Window", {"backgroundstyle", "TOrvelLumoraNetlocus", "TForm"}, "backgroundstyle"},
        LookupCase{"Scroll bar", {"", "TScrollBar", "TCustomScrollBar"}, "scrollbarstyle"},
        LookupCase{"Top arrow", {"scrollbartopbutton", "TButton", ""}, "scrollbartopbutton"},
        LookupCase{"Bottom arrow", {"scrollbarbottombutton", "", ""}, "scrollbarbottombutton"},
        LookupCase{"Track", {"scrollbarvtrackstyle", "", ""}, "scrollbarvtrackstyle"},
        LookupCase{"Thumb", {"vthumbstyle", "", ""}, "vthumbstyle"},
        LookupCase{"Unknown everything", {"Nothing1", "TEdit", "TCustomEdit"}, nullptr},
        LookupCase{"Nothing asked", {"", "", ""}, nullptr}),
    [](const testing::TestParamInfo<LookupCase>& param) {
        // gtest allows only alphanumerics and underscores in parameter names, so the rest is
        // dropped: "Exit, case" becomes "Exitcase".
        std::string name = param.param.what;
        // The cast to unsigned char keeps std::isalnum defined for chars with the high bit set.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

// A look with nothing but a name, so lookups can be checked by pointer identity and resolveAs can
// reject it as another kind.
class Marker : public Look {
public:
    explicit Marker(QString name)
        : Look(std::move(name)) {}
};

// Builds a book that owns one Marker for each given name.
std::unique_ptr<TStyleBook> bookOf(std::initializer_list<const char*> names) {
    std::vector<std::unique_ptr<Look>> looks;
    for (const char* name : names)
        looks.push_back(std::make_unique<Marker>(name));
    return std::make_unique<TStyleBook>(std::move(looks));
}

// "Special" is found in the fallback's "special" even though the theme matches both class names:
// the look name is searched in both books before any class name is tried. In the last case,
// "TCustomChild" drops its "Custom" and finds "childstyle".
TEST(StyleBookLookup, SearchesTheLookNameEverywhereBeforeAnyClassName) {
    const auto defaults = bookOf({"special", "childstyle"});
    const auto theme = bookOf({"childstyle", "parentstyle"});
    theme->setFallback(defaults.get());

    EXPECT_EQ(theme->resolve({"Special", "TChild", "TParent"}), defaults->find("special"));
    EXPECT_EQ(theme->resolve({"", "TChild", "TParent"}), theme->find("childstyle"));
    EXPECT_EQ(theme->resolve({"", "TOther", "TParent"}), theme->find("parentstyle"));
    EXPECT_EQ(theme->resolve({"", "TOther", "TCustomChild"}), theme->find("childstyle"));

    // Class names are searched in the theme, in order, before the fallback.
    const auto sparse = bookOf({"parentstyle"});
    sparse->setFallback(defaults.get());
    EXPECT_EQ(sparse->resolve({"", "TChild", "TParent"}), sparse->find("parentstyle"));
    // Here neither "childstyle" nor "otherstyle" is in the sparse theme, so the fallback's
    // "childstyle" answers for "TChild".
    EXPECT_EQ(sparse->resolve({"", "TChild", "TOther"}), defaults->find("childstyle"));
}

// A leading "T", and a "Custom" after it, are dropped and "style" is appended. A name with no
// leading T is kept whole.
TEST(StyleBookLookup, ClassNamesLoseTheirPrefix) {
    EXPECT_EQ(TStyleBook::classLookName("TListBox"), "ListBoxstyle");
    EXPECT_EQ(TStyleBook::classLookName("TCustomListBox"), "ListBoxstyle");
    EXPECT_EQ(TStyleBook::classLookName("TnlcListBoxItem"), "nlcListBoxItemstyle");
    EXPECT_EQ(TStyleBook::classLookName("Plain"), "Plainstyle");
}

// resolveAs returns null when the look found is not of the asked type: "listboxstyle" exists as a
// Look but not as a Marker.
TEST(StyleBookLookup, ResolveAsChecksTheKindOfLook) {
    const TStyleBook book;
    EXPECT_NE(book.resolveAs<Look>({"listboxstyle", "", ""}), nullptr);
    EXPECT_EQ(book.resolveAs<Marker>({"listboxstyle", "", ""}), nullptr);
}

} // namespace
} // namespace netlocus
