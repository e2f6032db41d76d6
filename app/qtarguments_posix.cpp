#include "app/qtarguments.h"

namespace netlocus {

namespace {

bool isSet(const EnvironmentVariable& environment, const char* name) {
    const char* value = environment(name);
    return value && *value;
}

} // namespace

// Under X11 the compositor draws the window's frame from its hints: a title bar without buttons
// and no resizing. Qt's own Wayland decoration draws minimise, maximise and close buttons whatever
// the window asks for. Wayland stays second, for when the X server cannot be reached.
std::vector<std::string> platformQtArguments(const EnvironmentVariable& environment) {
    if (isSet(environment, "QT_QPA_PLATFORM") || !isSet(environment, "WAYLAND_DISPLAY") ||
        !isSet(environment, "DISPLAY"))
        return {};
    return {"-platform", "xcb;wayland"};
}

} // namespace netlocus
