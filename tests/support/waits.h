// How long a test waits for something that must happen. Tests wait on the condition itself; the
// ceiling only turns a condition that never comes true into a failure, so it is set far beyond
// what a quiet machine needs: a machine whose cores are busy with other work, or a sanitizer
// build, still gets there well within it.
#pragma once

#include <chrono>
#include <functional>

namespace netlocus::test {

// True in a sanitizer build's test run (its runtime's options are set: see
// netlocus_sanitizer_environment in tests/CMakeLists.txt), where time and memory figures say
// little.
bool underSanitizer();

// How many times longer a test's waits may take: a sanitizer build runs the same programs several
// times slower. The Python tests' kit (testkit.py, TIME_SCALE) has the same scale.
int timeScale();

// One minute, times the time scale.
std::chrono::milliseconds waitCeiling();

// Checks `condition` every few milliseconds until it holds; false if `ceiling` passes first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds ceiling = waitCeiling());

} // namespace netlocus::test
