// The one owner of a handle of the socket layer (a socket, or on POSIX any descriptor that a wait
// watches), which closes it when it goes. Move-only, so that exactly one owner closes each handle;
// what the handle is for stays with its user.
#pragma once

#include "discovery/sockets/socketplatform.h"

namespace netlocus {

class UniqueHandle {
public:
    explicit UniqueHandle(SocketHandle handle) noexcept
        : m_handle(handle) {}
    ~UniqueHandle();
    UniqueHandle(UniqueHandle&& other) noexcept;
    UniqueHandle& operator=(UniqueHandle&&) = delete;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    SocketHandle get() const { return m_handle; }

private:
    SocketHandle m_handle;
};

} // namespace netlocus
