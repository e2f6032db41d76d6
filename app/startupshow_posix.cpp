#include "app/startupshow.h"

#include <QWidget>

namespace netlocus {

int startupShowCommand() {
    return showDefault;
}

// An X11 or Wayland window is never activated by being minimised.
void showMinimizedWithoutActivation(QWidget& window) {
    window.showMinimized();
}

} // namespace netlocus
