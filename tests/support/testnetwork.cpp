#include "testnetwork.h"

#include <cstdlib>
#include <net/if.h>
#include <set>

namespace netlocus::test {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string deviceNamespace() {
    return environment("NETLOCUS_TEST_NETNS_DEVICE");
}

bool insideTestNetwork(std::string& why) {
    if (environment("NETLOCUS_TEST_NETNS_HOST").empty()) {
        why = "not started by tests/netns/netns-run.sh (NETLOCUS_TEST_NETNS_HOST is unset); "
              "refusing to broadcast in this namespace";
        return false;
    }
    const std::set<std::string> allowed = {"lo", "nlveth0"};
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
