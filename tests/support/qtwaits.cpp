#include "qtwaits.h"

#include <QTest>

namespace netlocus::test {

bool serveEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds ceiling) {
    return QTest::qWaitFor(condition, static_cast<int>(ceiling.count()));
}

} // namespace netlocus::test
