/*
 * Keeps one replaceable open action, set to openInSystemShell on first use.
 */
#include "ui/desktopshell.h"

namespace netlocus {

OpenAction& openAction() {
    static OpenAction action = openInSystemShell;
    return action;
}

} // namespace netlocus
