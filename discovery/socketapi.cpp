#include "socketapi.h"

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
                          const NetworkInterface* through) {
    // sendmsg() takes a non-const pointer to the payload but does not write through it.
    iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
    sockaddr_in destination = to;
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;

    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (through != nullptr) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(through->index);
        info.ipi_spec_dst = through->address;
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
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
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
        }
    }
    return length;
}

int SocketApi::close(int socket) {
    return ::close(socket);
}

int SocketApi::interfaceAddresses(std::vector<NetworkInterface>& addresses) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return -1;
    addresses.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        NetworkInterface address;
        address.name = entry->ifa_name;
        address.index = ::if_nametoindex(entry->ifa_name);
        address.flags = entry->ifa_flags;
        address.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        addresses.push_back(std::move(address));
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
