/*
 * Names the class of a thrown exception through the Itanium C++ ABI: the type of the exception
 * being handled is demangled, and exceptionClass() rethrows a stored exception so that it becomes
 * the one being handled.
 */
#include "discovery/text/exceptionclass.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace netlocus {

std::string currentExceptionClass(ClassNameForm form) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr)
        return "unknown";
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    // When demangling fails, the raw mangled name is returned instead.
    std::string name = status == 0 && demangled ? demangled.get() : type->name();
    if (form == ClassNameForm::Unqualified) {
        // Everything up to the last "::" goes, so "netlocus::EIdSocketError" becomes
        // "EIdSocketError".
        const std::size_t scope = name.rfind("::");
        if (scope != std::string::npos)
            name.erase(0, scope + 2);
    }
    return name;
}

std::string exceptionClass(const std::exception_ptr& error, ClassNameForm form) {
    if (!error)
        return "unknown";
    try {
        // Rethrowing makes the stored exception the one being handled, which
        // __cxa_current_exception_type() reports inside the catch.
        std::rethrow_exception(error);
    } catch (...) {
        return currentExceptionClass(form);
    }
}

} // namespace netlocus
