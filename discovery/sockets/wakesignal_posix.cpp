#include "discovery/sockets/wakesignal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace netlocus {

std::optional<WakeSignal> WakeSignal::make() {
    const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    return WakeSignal(descriptor);
}

void WakeSignal::raise() const {
    const std::uint64_t one = 1;
    // Fails only when the counter would overflow, and then it is raised already.
    [[maybe_unused]] const ssize_t written = ::write(m_handle.get(), &one, sizeof one);
}

void WakeSignal::clear() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_handle.get(), &count, sizeof count);
}

} // namespace netlocus
