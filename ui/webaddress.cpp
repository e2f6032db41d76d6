/*
 * Turns a device label into a web address by passing the part before its first " [" to
 * webAddressOf; with no " [", left(-1) keeps the whole label.
 */
#include "webaddress.h"

#include "reply.h"

namespace netlocus {

QString webAddressFor(const QString& label) {
    const QString address = label.left(label.indexOf(QLatin1String(" [")));
    return QString::fromStdU16String(webAddressOf(address.toStdU16String()));
}

} // namespace netlocus
