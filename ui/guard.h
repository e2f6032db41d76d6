// The one door through which Qt enters the program's event handlers. An error that escapes a
// handler is shown in the error dialog (its text and one OK button) and the program goes on, so
// no exception ever unwinds through Qt's code.
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace netlocus {

// Shows the error dialog for `error` and returns once the user has dismissed it.
void showErrorDialog(std::exception_ptr error) noexcept;

template <typename Handler> void guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        showErrorDialog(std::current_exception());
    }
}

// The error's own text (what() read as UTF-8), and its kind: the name of its class without namespaces
// ("EIdSocketError").
QString errorText(std::exception_ptr error);
QString errorKind(std::exception_ptr error);

} // namespace netlocus
