/*
 * Closes the owned handle on destruction unless a move has left invalidSocket behind, so each
 * handle is closed once.
 */
#include "discovery/sockets/uniquehandle.h"

#include <utility>

namespace netlocus {

UniqueHandle::~UniqueHandle() {
    if (m_handle != invalidSocket)
        closeSocketHandle(m_handle);
}

UniqueHandle::UniqueHandle(UniqueHandle&& other) noexcept
    : m_handle(std::exchange(other.m_handle, invalidSocket)) {}

} // namespace netlocus
