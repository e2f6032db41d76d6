// Runs the endpoint's hand-over on the UI thread: a receiving thread's wake-up arrives as an event
// posted to this object, and a wake-up that the hand-over owes a trickle as this object's timer.
// It knows nothing of the window; the window only hands the hand-over to its endpoint.
#pragma once

#include "discovery/endpoint/handover.h"

#include <QObject>
#include <QTimer>

namespace netlocus {

class HandOverPump : public QObject {
public:
    explicit HandOverPump(QObject* parent = nullptr);

    HandOver& handOver() { return m_handOver; }

protected:
    bool event(QEvent* event) override;

private:
    void run();

    HandOver m_handOver;
    QTimer m_owedWake; // when the hand-over is to run again for the wake-up it owes
};

} // namespace netlocus
