#include "socketapi.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

namespace netlocus {

int SocketApi::create(int family) {
    return ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

int SocketApi::setOption(int socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, &value, sizeof value);
}

int SocketApi::bind(int socket, const sockaddr* address, socklen_t length) {
    return ::bind(socket, address, length);
}

ssize_t SocketApi::sendTo(int socket, std::span<const std::uint8_t> datagram, const sockaddr_in& to,
                          unsigned interfaceIndex) {
    // sendmsg() takes a non-const pointer to the payload but does not write through it.
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    sockaddr_in destination = to;
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;

    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (interfaceIndex != 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(interfaceIndex);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

int SocketApi::wait(std::span<pollfd> sockets, int timeoutMilliseconds) {
    return ::poll(sockets.data(), sockets.size(), timeoutMilliseconds);
}

ssize_t SocketApi::receive(int socket, std::span<std::uint8_t> buffer, sockaddr_storage& sender,
                           unsigned& arrivalInterface) {
    iovec payload{buffer.data(), buffer.size()};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = ::recvmsg(socket, &message, MSG_TRUNC | MSG_DONTWAIT);
    arrivalInterface = 0;
    if (length < 0)
        return length;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            arrivalInterface = static_cast<unsigned>(info.ipi_ifindex);
        } else if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            arrivalInterface = info.ipi6_ifindex;
        }
    }
    return length;
}

int SocketApi::close(int socket) {
    return ::close(socket);
}

int SocketApi::broadcastInterfaces(std::vector<unsigned>& indexes) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    indexes.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (flags & IFF_UP) == 0 || (flags & IFF_BROADCAST) == 0 || (flags & IFF_LOOPBACK) != 0)
            continue;
        // An interface with several IPv4 addresses is listed once per address; send once.
        const unsigned index = ::if_nametoindex(entry->ifa_name);
        if (index != 0 && std::find(indexes.begin(), indexes.end(), index) == indexes.end())
            indexes.push_back(index);
    }
    ::freeifaddrs(list);
    return 0;
}

int SocketApi::hostAddresses(HostAddresses& host) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    host = {};
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) {
            const unsigned index = ::if_nametoindex(entry->ifa_name);
            auto& loopback = host.loopbackInterfaces;
            if (index != 0 && std::find(loopback.begin(), loopback.end(), index) == loopback.end())
                loopback.push_back(index);
        }
        if (entry->ifa_addr == nullptr)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            sockaddr_in address;
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            host.ipv4.push_back(address.sin_addr);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 address;
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            host.ipv6.push_back(address.sin6_addr);
        }
    }
    ::freeifaddrs(list);
    return 0;
}

std::thread SocketApi::startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

SocketApi& posixSocketApi() {
    static SocketApi api;
    return api;
}

} // namespace netlocus
