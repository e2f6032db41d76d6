/*
 * Scales test waits for sanitizer runs and polls a condition until it holds or a ceiling passes.
 */
#include "tests/support/waits.h"

#include <cstdlib>
#include <thread>

namespace netlocus::test {

using namespace std::chrono_literals;

bool underSanitizer() {
    return std::getenv("ASAN_OPTIONS") || std::getenv("TSAN_OPTIONS");
}

int timeScale() {
    return underSanitizer() ? 4 : 1;
}

std::chrono::milliseconds waitCeiling() {
    return 1min * timeScale();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds ceiling) {
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        // Between checks the thread sleeps 5 ms. The check at the ceiling still counts a condition
        // that turned true during the last sleep.
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace netlocus::test
