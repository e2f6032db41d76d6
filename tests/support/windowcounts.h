// Counts what the discovery endpoint hands the main window, from the test's side: the window's
// read and error events are wrapped, each counted as it runs, and the entries that the list takes
// during the reads are counted with them. For tests that reconcile what reached the host with
// what the window got; the program itself keeps no such counts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace netlocus {
class TOrvelLumoraNetlocus;
}

namespace netlocus::test {

struct WindowEventCounts {
    std::uint64_t reads = 0;                     // read events: datagrams the handler got
    std::uint64_t entriesAppended = 0;           // entries the list took in them
    std::map<std::string, std::uint64_t> errors; // error events, by the failure's class
    std::u16string lastSender;                   // of the last read event, as its entry has it
};

// Wraps `window`'s endpoint events from now on. The counts live as long as the last holder, so
// they can be read after the window, and its endpoint with it, has gone.
std::shared_ptr<const WindowEventCounts> countWindowEvents(TOrvelLumoraNetlocus& window);

// The counts as lines of text, one each: "netlocus: read events N", "netlocus: entries appended
// N" and "netlocus: error events CLASS N" for each class that occurred.
std::string countLines(const WindowEventCounts& counts);

} // namespace netlocus::test
