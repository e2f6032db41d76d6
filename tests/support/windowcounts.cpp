/*
 * Wraps the endpoint's read and exception handlers in lambdas that count into a shared
 * WindowEventCounts and then call the handlers they replaced. It also formats those counts as
 * text. Because the lambdas hold the counts by shared_ptr, the counts outlive the window.
 */
#include "tests/support/windowcounts.h"

#include "discovery/endpoint/udpserver.h"
#include "ui/mainunit.h"

#include <utility>

namespace netlocus::test {

std::shared_ptr<const WindowEventCounts> countWindowEvents(TOrvelLumoraNetlocus& window) {
    auto counts = std::make_shared<WindowEventCounts>();
    TIdUDPServer& endpoint = *window.xxterSearcher;
    TListBox* list = window.ListBox1;
    // The old handler is moved into the capture and called from there. Calling this twice on one
    // window wraps the handler twice, so each event is counted twice.
    endpoint.OnUDPRead = [counts, list, read = std::move(endpoint.OnUDPRead)](
                             auto* thread, auto datagram, auto& binding) {
        ++counts->reads;
        counts->lastSender = binding.PeerIP;
        // The list size before and after the read gives the entries it added. That difference is
        // added only when the read returns normally.
        const int before = list->Count();
        // A rejected reply leaves by an exception, and adds no entry.
        read(thread, datagram, binding);
        counts->entriesAppended += static_cast<std::uint64_t>(list->Count() - before);
    };
    endpoint.OnUDPException = [counts, fail = std::move(endpoint.OnUDPException)](
                                  auto* thread, auto& binding, const std::string& message,
                                  const std::string& exceptionClass) {
        // operator[] starts a failure class seen for the first time at zero.
        ++counts->errors[exceptionClass];
        fail(thread, binding, message, exceptionClass);
    };
    return counts;
}

std::string countLines(const WindowEventCounts& counts) {
    std::string lines = "netlocus: read events " + std::to_string(counts.reads) + "\n" +
                        "netlocus: entries appended " + std::to_string(counts.entriesAppended) +
                        "\n";
    // std::map yields the classes sorted by name, so the lines come out in the same order on every
    // run.
    for (const auto& [exceptionClass, count] : counts.errors)
        lines += "netlocus: error events " + exceptionClass + " " + std::to_string(count) + "\n";
    return lines;
}

} // namespace netlocus::test
