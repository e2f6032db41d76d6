// Starts the endpoint's receiving thread, as a seam of its own so that a test can refuse it. It
// only starts the thread; what runs there is the caller's.
#pragma once

#include <functional>
#include <thread>

namespace netlocus {

class ThreadStarter {
public:
    // Starts a thread running `body`; throws std::system_error when the system cannot start one.
    virtual std::thread startThread(std::function<void()> body);

protected:
    // Only as a part of SocketApi.
    ~ThreadStarter() = default;
};

} // namespace netlocus
