/*
 * Wraps the POSIX UDP calls behind SocketApi: it creates, binds, configures and polls sockets,
 * receives datagrams one at a time or in batches, and sends them through a chosen interface or
 * from a chosen source address. On a receive, arrivalOf reads the arrival interface and
 * destination from the packet-information control message. On a send, setPacketInfo writes the
 * chosen interface or source into one, in a buffer sized by packetInfoSpace. Each interface query
 * takes its own getifaddrs snapshot, frees it before returning and turns the system flags into
 * InterfaceFlag bits. Most methods return the system call's result, so errno holds the cause of a
 * failure.
 */
#include "socketapi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>
#include <utility>

namespace netlocus {

SocketHandle SocketApi::create(int family) {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs started with exec.
    return ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

int SocketApi::setOption(SocketHandle socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, &value, sizeof value);
}

int SocketApi::claimPortAlone(SocketHandle socket) {
    // Once SO_REUSEADDR is off, a second bind to the same port fails, which is the exclusive claim
    // the Windows side gets from SO_EXCLUSIVEADDRUSE.
    return setOption(socket, SOL_SOCKET, SO_REUSEADDR, 0);
}

int SocketApi::bind(SocketHandle socket, const sockaddr* address, socklen_t length) {
    return ::bind(socket, address, length);
}

namespace {

// Room for one packet-information control message of either family.
constexpr std::size_t packetInfoSpace =
    CMSG_SPACE(std::max(sizeof(in_pktinfo), sizeof(in6_pktinfo)));

// What a datagram's packet information says of its arrival.
struct Arrival {
    unsigned interfaceIndex = 0;    // 0 when the system did not say
    sockaddr_storage destination{}; // AF_UNSPEC when the system did not say
};

// The first packet-information message of either family decides the result; a message without one
// leaves index 0 and family AF_UNSPEC.
Arrival arrivalOf(msghdr& message) {
    Arrival arrival;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            // sockaddr_storage is large and aligned enough for any address structure, so it can be
            // filled as a sockaddr_in.
            auto& to = reinterpret_cast<sockaddr_in&>(arrival.destination);
            to.sin_family = AF_INET;
            to.sin_addr = info.ipi_addr;
            arrival.interfaceIndex = static_cast<unsigned>(info.ipi_ifindex);
            return arrival;
        }
        if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            auto& to = reinterpret_cast<sockaddr_in6&>(arrival.destination);
            to.sin6_family = AF_INET6;
            to.sin6_addr = info.ipi6_addr;
            arrival.interfaceIndex = info.ipi6_ifindex;
            return arrival;
        }
    }
    return arrival;
}

// Makes `info` the one control message of `message`, whose control buffer has room for it.
template <typename Info>
void setPacketInfo(msghdr& message, int level, int type, const Info& info) {
    // The caller must already have pointed msg_control at a buffer of at least CMSG_SPACE(sizeof
    // info), or CMSG_FIRSTHDR finds no header. msg_controllen then shrinks to exactly this one
    // message.
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = CMSG_LEN(sizeof info);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    message.msg_controllen = CMSG_SPACE(sizeof info);
}

} // namespace

ssize_t SocketApi::sendTo(SocketHandle socket, std::span<const std::uint8_t> datagram,
                          const sockaddr_in& to, const NetworkInterface* through) {
    // sendmsg() takes a non-const pointer to the payload but does not write through it.
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    sockaddr_in destination = to;
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;

    // The CMSG macros read this buffer as cmsghdr, hence the alignment.
    alignas(cmsghdr) std::array<unsigned char, packetInfoSpace> control{};
    // With no interface, msg_control stays null and the routing table chooses both the interface
    // and the source.
    if (through != nullptr) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        in_pktinfo info{};
        // ipi_ifindex picks the outgoing interface and ipi_spec_dst the source address stamped on
        // the datagram.
        info.ipi_ifindex = static_cast<int>(through->index);
        info.ipi_spec_dst = through->address;
        setPacketInfo(message, IPPROTO_IP, IP_PKTINFO, info);
    }
    // MSG_NOSIGNAL makes a failing send return an error instead of raising SIGPIPE.
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

int SocketApi::wait(std::span<WaitEntry> sockets, int timeoutMilliseconds) {
    // poll fills each entry's revents in place and returns how many entries are ready, 0 on
    // timeout or -1 on failure.
    return ::poll(sockets.data(), sockets.size(), timeoutMilliseconds);
}

int SocketApi::receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    // The headers live in fixed arrays, so entries past receiveBatchLimit are left untouched for
    // this call.
    const std::size_t count = std::min(datagrams.size(), receiveBatchLimit);
    std::array<mmsghdr, receiveBatchLimit> headers{};
    std::array<iovec, receiveBatchLimit> payloads{};
    alignas(cmsghdr) std::array<std::array<unsigned char, packetInfoSpace>, receiveBatchLimit>
        controls;
    for (std::size_t i = 0; i < count; ++i) {
        payloads[i] = {datagrams[i].buffer.data(), datagrams[i].buffer.size()};
        msghdr& message = headers[i].msg_hdr;
        // The sender's address is written straight into the caller's datagram.
        message.msg_name = &datagrams[i].sender;
        message.msg_namelen = sizeof datagrams[i].sender;
        message.msg_iov = &payloads[i];
        message.msg_iovlen = 1;
        message.msg_control = controls[i].data();
        message.msg_controllen = controls[i].size();
    }
    // MSG_TRUNC makes each length the datagram's real one, even when it did not fit.
    const int received = ::recvmmsg(socket, headers.data(), static_cast<unsigned>(count),
                                    MSG_TRUNC | MSG_DONTWAIT, nullptr);
    // A failed call returns -1, EAGAIN under MSG_DONTWAIT when nothing is waiting. The check keeps
    // that -1 from becoming a huge count when converted to size_t.
    for (std::size_t i = 0; received > 0 && i < static_cast<std::size_t>(received); ++i) {
        datagrams[i].length = headers[i].msg_len;
        // A 1400-byte datagram in a 512-byte buffer gives length 1400 and truncated true; only its
        // first 512 bytes are kept.
        datagrams[i].truncated = datagrams[i].length > datagrams[i].buffer.size();
        // A batch keeps only the interface; the arrival destination is dropped.
        datagrams[i].interfaceIndex = arrivalOf(headers[i].msg_hdr).interfaceIndex;
    }
    return received;
}

ssize_t SocketApi::sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                            const sockaddr_storage& to, const sockaddr_storage* source) {
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    sockaddr_storage destination = to;
    msghdr message{};
    message.msg_name = &destination;
    // Any family other than AF_INET6 is sent as IPv4.
    message.msg_namelen = to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    message.msg_iov = &payload;
    message.msg_iovlen = 1;

    // The source travels as packet information: the socket stays bound to the any-address,
    // where broadcasts arrive, and still answers from the address it stands for.
    alignas(cmsghdr) std::array<unsigned char, packetInfoSpace> control{};
    if (source != nullptr) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // Only the address is set; an interface index of 0 leaves the choice of interface to the
        // routing table.
        if (source->ss_family == AF_INET6) {
            in6_pktinfo info{};
            info.ipi6_addr = reinterpret_cast<const sockaddr_in6*>(source)->sin6_addr;
            setPacketInfo(message, IPPROTO_IPV6, IPV6_PKTINFO, info);
        } else {
            in_pktinfo info{};
            info.ipi_spec_dst = reinterpret_cast<const sockaddr_in*>(source)->sin_addr;
            setPacketInfo(message, IPPROTO_IP, IP_PKTINFO, info);
        }
    }
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

int SocketApi::receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                      sockaddr_storage& destination) {
    iovec payload{datagram.buffer.data(), datagram.buffer.size()};
    alignas(cmsghdr) std::array<unsigned char, packetInfoSpace> control{};
    msghdr message{};
    message.msg_name = &datagram.sender;
    message.msg_namelen = sizeof datagram.sender;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    // MSG_TRUNC makes the length the datagram's real one, even when it did not fit.
    const ssize_t length = ::recvmsg(socket, &message, MSG_TRUNC);
    // On failure neither datagram nor destination is changed.
    if (length < 0)
        return -1;
    datagram.length = static_cast<std::size_t>(length);
    datagram.truncated = datagram.length > datagram.buffer.size();
    const Arrival arrival = arrivalOf(message);
    datagram.interfaceIndex = arrival.interfaceIndex;
    // destination stays AF_UNSPEC when the datagram carried no packet information.
    destination = arrival.destination;
    return 0;
}

int SocketApi::close(SocketHandle socket) {
    return ::close(socket);
}

namespace {

unsigned interfaceFlags(unsigned systemFlags) {
    // Only these six system bits are carried over; every other flag is dropped.
    constexpr std::pair<unsigned, InterfaceFlag> meanings[] = {
        {IFF_UP, interfaceUp},
        {IFF_RUNNING, interfaceRunning},
        {IFF_BROADCAST, interfaceBroadcast},
        {IFF_LOOPBACK, interfaceLoopback},
        {IFF_POINTOPOINT, interfacePointToPoint},
        {IFF_MULTICAST, interfaceMulticast},
    };
    unsigned flags = 0;
    for (const auto& [system, meaning] : meanings)
        if ((systemFlags & system) != 0)
            flags |= meaning;
    return flags;
}

} // namespace

int SocketApi::interfaceAddresses(std::vector<NetworkInterface>& addresses) {
    ifaddrs* list = nullptr;
    // When getifaddrs fails, the caller's vector keeps its old contents.
    if (::getifaddrs(&list) != 0)
        return -1;
    addresses.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Only IPv4 entries count, so an interface with two IPv4 addresses yields two entries and
        // one with none yields nothing.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        NetworkInterface address;
        address.name = entry->ifa_name;
        // if_nametoindex gives 0 when the interface has disappeared since the snapshot was taken.
        address.index = ::if_nametoindex(entry->ifa_name);
        address.flags = interfaceFlags(entry->ifa_flags);
        address.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        addresses.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return 0;
}

// Entries are matched by name, so each interface appears once, in the order of its first entry.
int SocketApi::interfaceLinks(std::vector<InterfaceLink>& links) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    links.clear();
    // An interface comes once per address it has (Linux lists every interface with its link-layer
    // entry, address or not); its flags are the same each time.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        if (std::none_of(links.begin(), links.end(),
                         [&](const InterfaceLink& link) { return link.name == entry->ifa_name; }))
            links.push_back({entry->ifa_name, interfaceFlags(entry->ifa_flags)});
    ::freeifaddrs(list);
    return 0;
}

int SocketApi::hostAddresses(HostAddresses& host) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    // host is reset only after getifaddrs succeeds, so a failure leaves its old contents.
    host = {};
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface with several entries reports its loopback index once per entry.
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            host.addLoopbackInterface(::if_nametoindex(entry->ifa_name));
        // Every family the snapshot holds is passed on, link-layer entries included.
        if (entry->ifa_addr != nullptr)
            host.addAddress(*entry->ifa_addr);
    }
    ::freeifaddrs(list);
    return 0;
}

} // namespace netlocus
