// Saves a painter's state on construction and restores it on destruction, so a look can change
// the pen, opacity or clip for one layer without leaking it into the next.
#pragma once

#include <QPainter>

namespace netlocus {

class PainterState {
public:
    explicit PainterState(QPainter& painter)
        : m_painter(painter) {
        m_painter.save();
    }
    ~PainterState() { m_painter.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& m_painter;
};

} // namespace netlocus
