/*
 * Writes the run's delivery counts to standard error, only when NETLOCUS_TEST_STATS is set and not
 * empty.
 */
#include "teststats.h"

#include <cstdio>
#include <cstdlib>

namespace netlocus::teststats {

namespace {

// The count is widened to unsigned long long to match %llu on every platform.
void report(const std::string& what, std::uint64_t count) {
    std::fprintf(stderr, "netlocus: %s %llu\n", what.c_str(),
                 static_cast<unsigned long long>(count));
}

} // namespace

void reportIfRequested(const TIdUDPServer::Deliveries& delivered, std::uint64_t entriesAppended) {
    const char* requested = std::getenv("NETLOCUS_TEST_STATS");
    // Unset and empty both mean no report.
    if (!requested || !*requested)
        return;
    report("read events", delivered.reads);
    report("entries appended", entriesAppended);
    report("senders dropped", delivered.droppedSenders);
    // One line per exception class, in the container's iteration order.
    for (const auto& [exceptionClass, count] : delivered.errors)
        report("error events " + exceptionClass, count);
}

} // namespace netlocus::teststats
