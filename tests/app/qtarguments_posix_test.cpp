// Qt's platform options on a POSIX desktop, as the session's variables and Qt's own decide them.
#include "app/qtarguments.h"

#include <gtest/gtest.h>
#include <map>

namespace netlocus::test {
namespace {

struct Session {
    const char* what;
    std::map<std::string, std::string> variables;
    std::vector<std::string> expected;
};

const std::vector<std::string> x11First{"-platform", "xcb;wayland"};

TEST(QtArgumentsTest, XwaylandIsPreferredUnlessQtsPlatformIsChosen) {
    const Session sessions[] = {
        {"X11 alone", {{"DISPLAY", ":0"}}, {}},
        {"Wayland alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        {"Wayland with Xwayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, x11First},
        {"Qt's platform chosen",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         {}},
        // Qt takes an empty QT_QPA_PLATFORM for an unset one, and an empty display names none.
        {"an empty QT_QPA_PLATFORM",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         x11First},
        {"an empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, {}},
        {"no display at all", {}, {}},
    };
    for (const Session& session : sessions) {
        const auto variable = [&session](const char* name) -> const char* {
            const auto found = session.variables.find(name);
            return found == session.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(platformQtArguments(variable), session.expected) << session.what;
    }
}

} // namespace
} // namespace netlocus::test
