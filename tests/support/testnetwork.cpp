#include "testnetwork.h"

#include <cstdlib>
#include <net/if.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace netlocus::test {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The interfaces that tests/netns/netns-run.sh made for this topology.
std::set<std::string> harnessInterfaces() {
    std::set<std::string> names;
    std::istringstream list(environment("NETLOCUS_TEST_INTERFACES"));
    for (std::string name; list >> name;)
        names.insert(name);
    return names;
}

// True when this process's network namespace is the one the harness named.
bool inNamespaceNamed(const std::string& name) {
    struct stat own {
    }, named{};
    return ::stat("/proc/self/ns/net", &own) == 0 &&
           ::stat(("/run/netns/" + name).c_str(), &named) == 0 && own.st_dev == named.st_dev &&
           own.st_ino == named.st_ino;
}

} // namespace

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
    const std::string host = environment("NETLOCUS_TEST_NETNS_HOST");
    if (host.empty()) {
        why = "not started by tests/netns/netns-run.sh (NETLOCUS_TEST_NETNS_HOST is unset); "
              "refusing to broadcast in this namespace";
        return false;
    }
    if (!inNamespaceNamed(host)) {
        why = "this is not the namespace " + host +
              " that tests/netns/netns-run.sh made; "
              "refusing to broadcast here";
        return false;
    }
    const std::set<std::string> allowed = harnessInterfaces();
    if (allowed.empty()) {
        why = "NETLOCUS_TEST_INTERFACES names no interface; refusing to broadcast here";
        return false;
    }
    if (struct if_nameindex* names = ::if_nameindex()) {
        for (const struct if_nameindex* entry = names; entry->if_index != 0; ++entry) {
            if (!allowed.contains(entry->if_name)) {
                why = std::string("interface '") + entry->if_name +
                      "' is not the test network's; refusing to broadcast here";
                ::if_freenameindex(names);
                return false;
            }
        }
        ::if_freenameindex(names);
        return true;
    }
    why = "cannot list the network interfaces";
    return false;
}

} // namespace netlocus::test
