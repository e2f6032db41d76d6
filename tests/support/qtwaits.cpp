/*
 * Thin wrappers that hand the kit's ceiling to QTest's waits; QTest serves events while it waits.
 */
#include "tests/support/qtwaits.h"

#include <QTest>

namespace netlocus::test {

namespace {

int ceilingMilliseconds() {
    // Narrowed to int because QTest takes its timeouts as int milliseconds.
    return static_cast<int>(waitCeiling().count());
}

} // namespace

bool serveEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds ceiling) {
    return QTest::qWaitFor(condition, static_cast<int>(ceiling.count()));
}

bool waitForWindowExposed(QWidget* window) {
    return QTest::qWaitForWindowExposed(window, ceilingMilliseconds());
}

bool waitForWindowActive(QWidget* window) {
    return QTest::qWaitForWindowActive(window, ceilingMilliseconds());
}

} // namespace netlocus::test
