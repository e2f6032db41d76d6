// The waits of the tests that run Qt: the UI thread serves its events, the window's hand-overs
// among them, while the test waits for a condition or for a window to be shown or activated, all
// under the kit's ceiling (waits.h) rather than Qt's own five seconds. Out of line, so that
// including it brings in none of QTest's input functions, which a test may want through the
// platform (QTEST_QPA_MOUSE_HANDLING, defined before it includes QTest).
#pragma once

#include "tests/support/waits.h"

#include <chrono>
#include <functional>

class QWidget;

namespace netlocus::test {

// Serves events until `condition` holds; false if the ceiling passes first.
bool serveEventsUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds ceiling = waitCeiling());

// Serves events until `window` is exposed on the screen, or is the active window; false if the
// ceiling passes first.
bool waitForWindowExposed(QWidget* window);
bool waitForWindowActive(QWidget* window);

} // namespace netlocus::test
