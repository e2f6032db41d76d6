// For the widget tests, the looks' colour runs end at once: every reading of this clock, by any
// control that was handed it, is a second later than the one before, so what these tests check
// is never a run's passing value.
#pragma once

#include "ui/controls/runclock.h"

namespace netlocus::test {

RunClock jumpingClock();

} // namespace netlocus::test
