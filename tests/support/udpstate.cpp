#include "tests/support/udpstate.h"

#include "tests/support/testsocket.h"

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace netlocus::test {

namespace {

// /proc/net/snmp holds pairs of lines, the column names and then the values, each pair led by
// its protocol ("Udp:").
long snmpValue(std::string_view protocol, std::string_view name) {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (!names.starts_with(protocol))
            continue;
        std::istringstream nameStream(names), valueStream(values);
        std::string column, value;
        while (nameStream >> column && valueStream >> value)
            if (column == name)
                return std::stol(value);
    }
    return 0;
}

// /proc/net/snmp6 holds one "name value" pair per line; it is missing without IPv6.
long snmp6Value(std::string_view name) {
    std::ifstream snmp6("/proc/net/snmp6");
    std::string column;
    long value = 0;
    while (snmp6 >> column >> value)
        if (column == name)
            return value;
    return 0;
}

} // namespace

long udpCounter(std::string_view name) {
    return snmpValue("Udp:", name) + snmp6Value("Udp6" + std::string(name));
}

long receiveBufferErrors() {
    return udpCounter("RcvbufErrors");
}

long queuedBytes(std::uint16_t port) {
    long total = 0;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the column names
        while (std::getline(lines, line)) {
            // "  sl  local_address rem_address   st tx_queue:rx_queue ...", addresses and
            // queues in hexadecimal.
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const auto colon = local.rfind(':');
            if (colon == std::string::npos ||
                std::stoul(local.substr(colon + 1), nullptr, 16) != port)
                continue;
            total += std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
    }
    return total;
}

bool portIsFree(int family, std::uint16_t port) {
    try {
        TestSocket::holding(family, port);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace netlocus::test
