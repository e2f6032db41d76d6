// The web page of a device entry, made from its label.
#pragma once

#include <QString>

namespace netlocus {

// The web address (webAddressOf) of the address before the label's first " [". The label keeps
// the address's unbracketed form.
QString webAddressFor(const QString& label);

} // namespace netlocus
