#include "hostfirewall.h"

namespace netlocus {

// Windows Defender Firewall's state is not read: the installer adds the rule that lets the
// replies in, and Wine, where the tests run, has no firewall to test a reading against.
HostFirewall activeHostFirewall() {
    return HostFirewall::none;
}

} // namespace netlocus
