// The sender address text that begins every label: IPv4 as dotted decimal without leading zeros;
// IPv6 as eight upper-case hexadecimal groups without leading zeros, never shortened, without
// brackets or zone ("2001:DB8:0:0:0:0:0:2").
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <string>

namespace netlocus {

std::u16string senderAddressText(const in_addr& address);
std::u16string senderAddressText(const in6_addr& address);

} // namespace netlocus
