// The web page of a found device.
#pragma once

#include <string>
#include <string_view>

namespace netlocus {

// "http://", the device's address, an IPv6 one between brackets (without which it is no web
// address), then "/". `label` is an entry's label or the bare address text: the address is the
// text before the label's first " [", which an address text never holds.
std::u16string webAddressOf(std::u16string_view label);

} // namespace netlocus
