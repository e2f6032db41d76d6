/*
 * Runs the HandOver's pending work on this object's thread. The hand-over's wake callback posts a
 * custom event, and when runPending returns a time to run again, a single-shot precise timer calls
 * run at that time. guarded shows any error instead of letting it reach Qt.
 */
#include "ui/handoverpump.h"

#include "ui/guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>

namespace netlocus {
namespace {

const QEvent::Type wakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

HandOverPump::HandOverPump(QObject* parent)
    : QObject(parent)
    , m_handOver([this] { QCoreApplication::postEvent(this, new QEvent(wakeEvent)); }) {
    m_owedWake.setSingleShot(true);
    m_owedWake.setTimerType(Qt::PreciseTimer);
    connect(&m_owedWake, &QTimer::timeout, this, &HandOverPump::run);
}

bool HandOverPump::event(QEvent* event) {
    if (event->type() == wakeEvent) {
        run();
        return true;
    }
    return QObject::event(event);
}

void HandOverPump::run() {
    guarded([this] {
        if (const auto again = m_handOver.runPending()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(*again - HandOver::Clock::now());
            // Rounding up with ceil means the timer never fires early, and a deadline already past
            // waits zero.
            m_owedWake.start(std::max(wait, std::chrono::milliseconds::zero()));
        }
    });
}

} // namespace netlocus
