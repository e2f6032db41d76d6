// main() for the widget tests: GoogleTest inside a QApplication (offscreen, from the harness).
// The looks' colour runs end at once here: every reading of their clock is a second later than
// the one before, so what these tests check is never a run's passing value.
#include "runclock.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

netlocus::RunTime jumpingClock() {
    static netlocus::RunTime now{};
    now += std::chrono::seconds(1);
    return now;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    netlocus::RunClock::setSourceForTesting(jumpingClock);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
