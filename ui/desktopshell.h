// The desktop shell's open action, where a device's web page goes. Its outcome is never looked
// at: what the shell shows when no browser starts is the shell's.
//
// On Windows the web address goes to ShellExecuteW with the verb "open" exactly as the program
// made it. Elsewhere it goes the desktop's own way, through QDesktopServices: to the desktop
// portal's OpenURI where there is a portal, else to xdg-open. That way takes a QUrl, which writes
// an IPv6 host in its short lower-case form: "http://[2001:DB8:0:0:0:0:0:5]/" reaches the browser
// as "http://[2001:db8::5]/", the same address.
#pragma once

#include <QString>
#include <functional>

namespace netlocus {

using OpenAction = std::function<void(const QString& webAddress)>;

// The system's open action, as above.
void openInSystemShell(const QString& webAddress);

// The open action that TMisc::Open hands every web address to: openInSystemShell(), unless a test
// has put one of its own in its place to see what the desktop would be handed.
OpenAction& openAction();

} // namespace netlocus
