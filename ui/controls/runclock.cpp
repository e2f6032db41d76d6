/*
 * RunClock::programNow reads the steady clock, or whatever function a test set in its place.
 */
#include "ui/controls/runclock.h"

namespace netlocus {

namespace {

RunClock::Source testSource = nullptr;

} // namespace

RunTime RunClock::programNow() {
    return testSource ? testSource() : std::chrono::steady_clock::now();
}

void RunClock::setSourceForTesting(Source source) {
    testSource = source;
}

} // namespace netlocus
