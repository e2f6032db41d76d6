#include "teststats.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace netlocus::teststats {

namespace {
// Touched only on the UI thread.
std::uint64_t readEventCount = 0;
std::uint64_t repliesAccepted = 0;
std::uint64_t entriesAppended = 0;
std::uint64_t sendersDropped = 0;
std::map<std::string, std::uint64_t> errorEvents;

void report(const char* what, std::uint64_t count) {
    std::fprintf(stderr, "netlocus: %s %llu\n", what, static_cast<unsigned long long>(count));
}
} // namespace

void countReadEvent() {
    ++readEventCount;
}

void countAcceptedReply() {
    ++repliesAccepted;
}

void countAppendedEntry() {
    ++entriesAppended;
}

void countErrorEvent(const std::string& exceptionClass) {
    ++errorEvents[exceptionClass];
}

void countDroppedSenders(std::uint64_t count) {
    sendersDropped += count;
}

std::uint64_t appendedEntries() {
    return entriesAppended;
}

std::uint64_t readEvents() {
    return readEventCount;
}

void reportIfRequested() {
    const char* requested = std::getenv("NETLOCUS_TEST_STATS");
    if (!requested || !*requested)
        return;
    report("read events", readEventCount);
    report("replies accepted", repliesAccepted);
    report("entries appended", entriesAppended);
    report("senders dropped", sendersDropped);
    for (const auto& [exceptionClass, count] : errorEvents)
        report(("error events " + exceptionClass).c_str(), count);
}

} // namespace netlocus::teststats
