// The name of an exception's class, as the source spells it, for error events and error boxes.
#pragma once

#include <exception>
#include <string>

namespace netlocus {

enum class ClassNameForm {
    Qualified,  // "netlocus::EIdSocketError"
    Unqualified // "EIdSocketError"
};

// The class of the exception that is being handled; call it inside a catch block. "unknown" when
// no exception is being handled.
std::string currentExceptionClass(ClassNameForm form);

// The class of the exception that `error` holds.
std::string exceptionClass(const std::exception_ptr& error, ClassNameForm form);

} // namespace netlocus
