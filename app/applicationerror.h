// The message box of a failed start: task-modal, titled "Application Error", naming the error's
// kind and giving its message.
#pragma once

#include <QString>
#include <exception>

namespace netlocus {

QString applicationErrorText(std::exception_ptr error);
void showApplicationError(std::exception_ptr error) noexcept;

} // namespace netlocus
