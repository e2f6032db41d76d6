#include "ui/controls/fixedframe.h"

namespace netlocus {

// X11 window managers and Wayland compositors take the fixed size from the window's equal
// minimum and maximum sizes, and maximise no such window beyond it.
void keepFixedSizeWhenMaximised(QWidget&) {}

} // namespace netlocus
