#include "webaddress.h"

namespace netlocus {

QString webAddressFor(const QString& label) {
    const QString address = label.left(label.indexOf(QLatin1String(" [")));
    const bool ipv6 = address.contains(QLatin1Char(':'));
    return QLatin1String("http://") +
           (ipv6 ? QLatin1Char('[') + address + QLatin1Char(']') : address) + QLatin1Char('/');
}

} // namespace netlocus
