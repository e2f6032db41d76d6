// How long a receiving thread waits before it tries its socket again after failures in a row, so
// that a lasting fault (ENOMEM, ENOBUFS) cannot spin a core. The first failure is retried at
// once; each further one in a row doubles the pause from 1 ms, up to the wait slice (waitslice.h).
// Pure, so the schedule is tested without a clock.
#pragma once

namespace netlocus {

// The pause in milliseconds after `failuresInARow` failed attempts (1 for the first failure).
int receiveRetryDelayMilliseconds(unsigned failuresInARow);

} // namespace netlocus
