/*
 * Computes how far a run has come, and moves colours channel by channel and opacities linearly,
 * with t clamped to 0..1.
 */
#include "ui/theme/runs.h"

#include <algorithm>

namespace netlocus {

double runProgress(std::chrono::nanoseconds elapsed, std::chrono::nanoseconds duration) {
    // A zero or negative duration counts as finished, so the run shows its last value at once.
    if (duration <= std::chrono::nanoseconds::zero() || elapsed >= duration)
        return 1.0;
    if (elapsed <= std::chrono::nanoseconds::zero())
        return 0.0;
    return std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(duration);
}

namespace {

// Falling from 255 to 0 at t = 0.5 gives 255 + int(-127.5) = 128; rising from 0 to 255 gives 127.
int interpolateChannel(int from, int to, double t) {
    // The cast truncates towards zero, which is the rounding the runs are defined with.
    return from + static_cast<int>(static_cast<double>(to - from) * t);
}

} // namespace

QRgb interpolateColour(QRgb from, QRgb to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return qRgba(interpolateChannel(qRed(from), qRed(to), t),
                 interpolateChannel(qGreen(from), qGreen(to), t),
                 interpolateChannel(qBlue(from), qBlue(to), t),
                 interpolateChannel(qAlpha(from), qAlpha(to), t));
}

double interpolateOpacity(double from, double to, double t) {
    return from + (to - from) * std::clamp(t, 0.0, 1.0);
}

} // namespace netlocus
