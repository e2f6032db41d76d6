/*
 * Reads the harness's settings from environment variables. It checks, before any test broadcasts,
 * that the process is in the host namespace they name and sees only the interfaces they list.
 * insideTestNetwork runs its checks in order, stops at the first that fails and fills `why`. On
 * Linux it compares namespaces by their files' device and inode and lists interfaces with
 * if_nameindex; on Windows it lists them through the socket layer.
 */
#include "tests/support/testnetwork.h"

#include "discovery/sockets/socketapi.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#ifndef _WIN32
#include <net/if.h>
#include <sys/stat.h>
#endif

namespace netlocus::test {

namespace {

// The interfaces that tests/netns/netns-run.sh made for this topology.
std::set<std::string> harnessInterfaces() {
    std::set<std::string> names;
    // Names are split on whitespace; an unset variable gives an empty set, which insideTestNetwork
    // refuses.
    std::istringstream list(environment("NETLOCUS_TEST_INTERFACES"));
    for (std::string name; list >> name;)
        names.insert(name);
    return names;
}

#ifdef _WIN32
// Every interface with an IPv4 address, as the socket layer names it: an interface without one
// carries no broadcast.
std::optional<std::vector<std::string>> interfaceNames() {
    std::vector<NetworkInterface> addresses;
    if (systemSocketApi().interfaceAddresses(addresses) != 0)
        return std::nullopt;
    std::vector<std::string> names;
    // One name per address, so an interface can appear twice; the check only tests membership, so
    // repeats do no harm.
    for (const NetworkInterface& address : addresses)
        names.push_back(address.name);
    return names;
}
#else
std::optional<std::vector<std::string>> interfaceNames() {
    struct if_nameindex* list = ::if_nameindex();
    if (list == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    // The array ends at the entry whose index is 0.
    for (const struct if_nameindex* entry = list; entry->if_index != 0; ++entry)
        names.emplace_back(entry->if_name);
    ::if_freenameindex(list);
    return names;
}

// True when this process's network namespace is the one the harness named.
bool inNamespaceNamed(const std::string& name) {
    struct stat own {
    }, named{};
    // Two paths are the same namespace when device and inode both match; a missing /run/netns file
    // fails its stat and so fails the check.
    return ::stat("/proc/self/ns/net", &own) == 0 &&
           ::stat(("/run/netns/" + name).c_str(), &named) == 0 && own.st_dev == named.st_dev &&
           own.st_ino == named.st_ino;
}
#endif

} // namespace

std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

std::string topology() {
    return environment("NETLOCUS_TEST_TOPOLOGY");
}
std::string deviceNamespace() {
    return environment("NETLOCUS_TEST_NETNS_DEVICE");
}
std::string secondDeviceNamespace() {
    return environment("NETLOCUS_TEST_NETNS_DEVICE2");
}

bool insideTestNetwork(std::string& why) {
    // An empty value counts the same as an unset one.
    const std::string host = environment("NETLOCUS_TEST_NETNS_HOST");
    if (host.empty()) {
        why = "not started by tests/netns/netns-run.sh (NETLOCUS_TEST_NETNS_HOST is unset); "
              "refusing to broadcast in this namespace";
        return false;
    }
#ifndef _WIN32
    if (!inNamespaceNamed(host)) {
        why = "this is not the namespace " + host +
              " that tests/netns/netns-run.sh made; "
              "refusing to broadcast here";
        return false;
    }
#endif
    const std::set<std::string> allowed = harnessInterfaces();
    if (allowed.empty()) {
        why = "NETLOCUS_TEST_INTERFACES names no interface; refusing to broadcast here";
        return false;
    }
    const std::optional<std::vector<std::string>> names = interfaceNames();
    if (!names) {
        why = "cannot list the network interfaces";
        return false;
    }
    // Every interface seen must be in the allowed set, loopback included, so the harness has to
    // list it too; allowed names that do not exist are not checked.
    for (const std::string& name : *names) {
        if (!allowed.contains(name)) {
            why = "interface '" + name + "' is not the test network's; refusing to broadcast here";
            return false;
        }
    }
    return true;
}

} // namespace netlocus::test
