#include "ui/desktopshell.h"

// shellapi.h needs what windows.h declares.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

namespace netlocus {

// The text as it stands: Qt's QDesktopServices would hand over what QUrl makes of it.
void openInSystemShell(const QString& webAddress) {
    const std::wstring text = webAddress.toStdWString();
    ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace netlocus
