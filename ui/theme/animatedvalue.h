// One value that a look's runs move: a layer's opacity or a text colour. It holds the value last
// written and, when a run was started, that run's span, direction and start time; what it shows at
// a moment is computed from those, so it needs no timer of its own.
#pragma once

#include "ui/theme/runs.h"
#include "ui/theme/runtime.h"

#include <optional>

namespace netlocus {

template <typename T> class AnimatedValue {
public:
    explicit AnimatedValue(T initial)
        : m_value(initial) {}

    // Starts a run at its own first value, whatever is showing; a run under way is replaced.
    void run(RunSpan<T> span, RunDirection direction, RunTime now) {
        m_run = Run{span, direction, now};
    }

    // A plain write, such as the highlight's. A run under way sets its value on every frame, so a
    // write during the run is overwritten at once; after the run the write replaces its last value.
    void set(T value, RunTime now) {
        if (isRunning(now))
            return;
        m_run.reset();
        m_value = value;
    }

    T valueAt(RunTime now) const {
        if (!m_run)
            return m_value;
        return interpolate(m_run->span.first(m_run->direction), m_run->span.last(m_run->direction),
                           runProgress(now - m_run->startedAt));
    }

    bool isRunning(RunTime now) const { return m_run && now - m_run->startedAt < kRunDuration; }

    // When the current run ends, for whoever repaints while it runs.
    std::optional<RunTime> runEnd() const {
        if (!m_run)
            return std::nullopt;
        return m_run->startedAt + kRunDuration;
    }

private:
    struct Run {
        RunSpan<T> span;
        RunDirection direction;
        RunTime startedAt;
    };

    T m_value;
    std::optional<Run> m_run;
};

} // namespace netlocus
