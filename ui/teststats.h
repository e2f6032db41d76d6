// A test hook: counts of what the window did with the datagrams of this run, so that a stress test
// can reconcile what it sent with what the window received and listed (Search empties the list,
// so the list itself cannot tell). Counting costs one increment per event. Only when the
// environment variable NETLOCUS_TEST_STATS is set (to anything but the empty string) does the
// program write them at exit, on standard error, one line each:
//   netlocus: read events N              datagrams handed to the reply handler
//   netlocus: replies accepted N         of those, the replies that made an entry
//   netlocus: entries appended N         entries the list took
//   netlocus: senders dropped N          datagrams dropped before any event for their sender
//   netlocus: error events CLASS N       error events, by the failure's class (one line each)
#pragma once

#include <cstdint>
#include <string>

namespace netlocus::teststats {

void countReadEvent();
void countAcceptedReply();
void countAppendedEntry();
void countErrorEvent(const std::string& exceptionClass);
void countDroppedSenders(std::uint64_t count);
std::uint64_t appendedEntries();
std::uint64_t readEvents();
// Writes the lines above if NETLOCUS_TEST_STATS asks for them.
void reportIfRequested();

} // namespace netlocus::teststats
