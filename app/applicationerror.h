// The message box of a failed start: task-modal, titled "Application Error", naming the error's
// kind and giving its message. When the desktop session ends while it is shown, the program ends
// with the failed start's exit status 1. A QMessageBox on POSIX systems, whose event loop the
// application object ends at the session's end; on Windows the system's own task-modal box.
#pragma once

#include <QString>
#include <exception>

namespace netlocus {

QString applicationErrorText(std::exception_ptr error);
void showApplicationError(std::exception_ptr error) noexcept;

} // namespace netlocus
