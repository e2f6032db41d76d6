/*
 * Builds a device's URL from the address before the label's first " [", putting an IPv6 address in
 * brackets.
 */
#include "discovery/protocol/webaddress.h"

namespace netlocus {

std::u16string webAddressOf(std::u16string_view label) {
    const std::u16string_view address = label.substr(0, label.find(u" ["));
    const bool ipv6 = address.find(u':') != std::u16string_view::npos;
    std::u16string url = u"http://";
    if (ipv6)
        url += u'[';
    url += address;
    if (ipv6)
        url += u']';
    url += u'/';
    return url;
}

} // namespace netlocus
