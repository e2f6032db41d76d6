/*
 * Turns the show command the desktop handed the process into a start-up show state and applies it
 * to the main window after it has been shown.
 */
#include "app/startupshow.h"

#include <QWidget>

namespace netlocus {

namespace {

constexpr int showMaximized = 3;     // SW_SHOWMAXIMIZED
constexpr int showMinNoActivate = 7; // SW_SHOWMINNOACTIVE

} // namespace

StartupShow startupShowFor(int showCommand) {
    switch (showCommand) {
    case showMaximized:
        return StartupShow::Maximized;
    case showMinNoActivate:
        return StartupShow::MinimizedWithoutActivation;
    default:
        return StartupShow::AsShown;
    }
}

// AsShown changes nothing. For example, 10 (showDefault) from a process given no command keeps the
// window as it was first shown.
void applyStartupShow(QWidget& window) {
    switch (startupShowFor(startupShowCommand())) {
    case StartupShow::Maximized:
        window.showMaximized();
        break;
    case StartupShow::MinimizedWithoutActivation:
        showMinimizedWithoutActivation(window);
        break;
    case StartupShow::AsShown:
        break;
    }
}

} // namespace netlocus
