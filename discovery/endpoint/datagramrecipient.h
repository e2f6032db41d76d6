// What a receiving thread hands its reads to: the endpoint, on the UI thread. The thread posts a
// call of one of these with plain values; none of the thread's own code runs on the UI thread.
#pragma once

#include <string>

namespace netlocus {

class DatagramBatch;
class TIdListenerThread;
struct TIdSocketHandle;

class DatagramRecipient {
public:
    virtual ~DatagramRecipient() = default;

    // The datagrams of one read, in arrival order, that `from` read on `binding`'s socket.
    virtual void deliver(TIdListenerThread& from, TIdSocketHandle& binding,
                         const DatagramBatch& batch) noexcept = 0;
    // A wait or a read of `from` failed with the system's `error`; `context` says which.
    virtual void failedToReceive(TIdListenerThread& from, TIdSocketHandle& binding, int error,
                                 const std::string& context) noexcept = 0;

protected:
    DatagramRecipient() = default;
    DatagramRecipient(const DatagramRecipient&) = default;
    DatagramRecipient& operator=(const DatagramRecipient&) = default;
};

} // namespace netlocus
