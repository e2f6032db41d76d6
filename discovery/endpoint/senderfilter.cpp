#include "discovery/endpoint/senderfilter.h"

#include "discovery/endpoint/sendercheck.h"
#include "discovery/sockets/socketapi.h"

namespace netlocus {

namespace {

// How long a snapshot of the host's addresses is trusted before it is taken again.
constexpr auto hostAddressesLifetime = std::chrono::seconds(1);

} // namespace

SenderFilter::SenderFilter(SocketApi& sockets)
    : m_sockets(sockets) {}

void SenderFilter::refresh() {
    const std::lock_guard lock(m_mutex);
    refreshLocked(std::chrono::steady_clock::now());
}

bool SenderFilter::admits(const sockaddr_storage& sender, unsigned arrivalInterface) {
    const std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_taken >= hostAddressesLifetime)
        refreshLocked(now);
    const Arrival arrival = arrivalOf(sender, arrivalInterface, m_hostAddresses);
    return checkSender(sender, arrival, m_hostAddresses) == SenderVerdict::Keep;
}

// A failure keeps the last snapshot, which is most likely still right, until the next try.
void SenderFilter::refreshLocked(std::chrono::steady_clock::time_point now) {
    HostAddresses fresh;
    if (m_sockets.hostAddresses(fresh) == 0)
        m_hostAddresses = std::move(fresh);
    m_taken = now;
}

} // namespace netlocus
