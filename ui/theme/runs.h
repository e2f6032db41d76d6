// The maths of the looks' timed runs: a run moves one value (a layer's opacity or a text colour)
// linearly between two values in a fixed time. Pure functions of elapsed time; nothing here reads a
// clock or touches a widget.
#pragma once

#include <QRgb>
#include <chrono>

namespace netlocus {

// Every run of the theme lasts 0.2 s.
inline constexpr std::chrono::milliseconds kRunDuration{200};

// A forward run moves a value from the span's start to its stop; a backward run from stop to start.
enum class RunDirection { Forward, Backward };

template <typename T> struct RunSpan {
    T start;
    T stop;

    constexpr T first(RunDirection direction) const {
        return direction == RunDirection::Forward ? start : stop;
    }
    constexpr T last(RunDirection direction) const {
        return direction == RunDirection::Forward ? stop : start;
    }
};

// How far a run has come after `elapsed`: 0 at its start, 1 from its end on, linear between.
double runProgress(std::chrono::nanoseconds elapsed,
                   std::chrono::nanoseconds duration = kRunDuration);

// Moves each channel (alpha, red, green, blue) on its own: from + (to - from) * t, the product
// truncated towards zero, so a falling channel rounds up and a rising one rounds down.
QRgb interpolateColour(QRgb from, QRgb to, double t);

double interpolateOpacity(double from, double to, double t);

inline QRgb interpolate(QRgb from, QRgb to, double t) {
    return interpolateColour(from, to, t);
}
inline double interpolate(double from, double to, double t) {
    return interpolateOpacity(from, to, t);
}

} // namespace netlocus
