// The web page of a device entry, made from its label.
#pragma once

#include <QString>

namespace netlocus {

// "http://", the address before the label's first " [", and "/". An IPv6 address goes between
// brackets, without which it is no web address; the label keeps its unbracketed form.
QString webAddressFor(const QString& label);

} // namespace netlocus
