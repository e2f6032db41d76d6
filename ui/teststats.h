// A test hook: what the window did with the datagrams of this run, so that a stress test can
// reconcile what it sent with what the window received and listed (Search empties the list, so
// the list itself cannot tell). The endpoint and the list count as they go; only when the
// environment variable NETLOCUS_TEST_STATS is set (to anything but the empty string) does the
// window write their counts when it goes, on standard error, one line each:
//   netlocus: read events N              datagrams handed to the reply handler
//   netlocus: entries appended N         entries the list took
//   netlocus: senders dropped N          datagrams dropped before any event for their sender
//   netlocus: error events CLASS N       error events, by the failure's class (one line each)
#pragma once

#include "udpserver.h"

#include <cstdint>

namespace netlocus::teststats {

// Writes the lines above if NETLOCUS_TEST_STATS asks for them.
void reportIfRequested(const TIdUDPServer::Deliveries& delivered, std::uint64_t entriesAppended);

} // namespace netlocus::teststats
