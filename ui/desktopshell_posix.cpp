/*
 * Opens the address through QDesktopServices as a QUrl and ignores the result.
 */
#include "ui/desktopshell.h"

#include <QDesktopServices>
#include <QUrl>

namespace netlocus {

void openInSystemShell(const QString& webAddress) {
    QDesktopServices::openUrl(QUrl(webAddress));
}

} // namespace netlocus
