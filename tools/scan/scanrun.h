// One run of netlocus-scan: open the discovery endpoint, send the probes, print each reply as it
// is handed over, and end at the time-out, after --count lines, or on the user's stop.
//
// The main thread plays the part that the window's UI thread plays in the program: it sends the
// probes, and the endpoint's receiving threads hand every datagram to it. It waits in one
// SocketApi::wait() for three things: a pending hand-over (a wake signal that the hand-over's
// waker raises), a stop (stoprequest.h) and the time-out.
#pragma once

#include "tools/scan/scanoptions.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace netlocus::scan {

// A search that cannot run; what() is the message for the user.
class SearchFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int exitAnswered = 0;
inline constexpr int exitNoAnswer = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitSearchFailed = 3;

// Runs the search; returns the exit status, or ends the process as the stop that ended it.
// Throws SearchFailure.
int runScan(const ScanOptions& options);

} // namespace netlocus::scan
