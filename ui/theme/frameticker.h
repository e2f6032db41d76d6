// Repaints a control while its runs are under way. The runs compute their values from the time of
// the frame, so the ticker only has to ask for frames on the UI thread until the last run ends, and
// then for one more so that the last value is painted.
#pragma once

#include "runclock.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace netlocus {

class FrameTicker : public QObject {
    Q_OBJECT

public:
    // About sixty frames a second.
    static constexpr std::chrono::milliseconds kFrameInterval{16};

    explicit FrameTicker(std::function<void()> frame, QObject* parent = nullptr);

    // Keeps asking for frames until `end`, or later if an earlier call asked for that.
    void runUntil(RunTime end);

    bool isTicking() const { return m_timer.isActive(); }

private:
    void tick();

    std::function<void()> m_frame;
    QTimer m_timer;
    RunTime m_end{};
};

} // namespace netlocus
