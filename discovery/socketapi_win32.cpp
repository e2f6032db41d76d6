#include "socketapi.h"
#include "winsockmessage.h"

#include <algorithm>
#include <cstring>
#include <iphlpapi.h>
#include <optional>
#include <utility>

namespace netlocus {

namespace {

// Turns off the report of an ICMP port-unreachable as WSAECONNRESET on the next receive: one
// device that has gone away must not fail the socket that hears every other one.
bool ignorePortUnreachable(SocketHandle socket) {
    BOOL report = FALSE;
    DWORD returned = 0;
    return ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                      nullptr, nullptr) == 0;
}

} // namespace

bool prepareSockets() {
    static const int startError = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (startError != 0)
        setLastSocketError(startError);
    return startError == 0;
}

LPFN_WSARECVMSG receiveMessageFunction(SocketHandle socket) {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function,
                   sizeof function, &returned, nullptr, nullptr) != 0)
        return nullptr;
    return function;
}

SocketHandle SocketApi::create(int family) {
    if (!prepareSockets())
        return invalidSocket;
    const SocketHandle socket = ::WSASocketW(family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == invalidSocket)
        return invalidSocket;
    if (!ignorePortUnreachable(socket)) {
        const int error = lastSocketError();
        ::closesocket(socket);
        setLastSocketError(error);
        return invalidSocket;
    }
    return socket;
}

int SocketApi::setOption(SocketHandle socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

int SocketApi::claimPortAlone(SocketHandle socket) {
    return setOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
}

int SocketApi::bind(SocketHandle socket, const sockaddr* address, socklen_t length) {
    return ::bind(socket, address, length);
}

// The interface goes to the socket as IP_UNICAST_IF (which also steers a broadcast) just before
// the send, and 0 puts a send by the routing table back. The source address follows from the
// interface. Through setOption(), so that a wrapper sees which interface each send takes.
ssize_t SocketApi::sendTo(SocketHandle socket, std::span<const std::uint8_t> datagram,
                          const sockaddr_in& to, const NetworkInterface* through) {
    const auto interfaceIndex = static_cast<int>(htonl(through != nullptr ? through->index : 0));
    if (setOption(socket, IPPROTO_IP, IP_UNICAST_IF, interfaceIndex) != 0)
        return -1;
    return ::sendto(socket, reinterpret_cast<const char*>(datagram.data()),
                    static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to);
}

int SocketApi::wait(std::span<WaitEntry> sockets, int timeoutMilliseconds) {
    return ::WSAPoll(sockets.data(), static_cast<ULONG>(sockets.size()), timeoutMilliseconds);
}

namespace {

// Room for one packet-information control message of either family.
constexpr std::size_t packetInfoSpace =
    WSA_CMSG_SPACE(std::max(sizeof(IN_PKTINFO), sizeof(IN6_PKTINFO)));

// What a datagram's packet information says of its arrival.
struct Arrival {
    unsigned interfaceIndex = 0;    // 0 when the system did not say
    sockaddr_storage destination{}; // AF_UNSPEC when the system did not say
};

Arrival arrivalOf(WSAMSG& message) {
    Arrival arrival;
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header != nullptr;
         header = WSA_CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
            auto& to = reinterpret_cast<sockaddr_in&>(arrival.destination);
            to.sin_family = AF_INET;
            to.sin_addr = info.ipi_addr;
            arrival.interfaceIndex = info.ipi_ifindex;
            return arrival;
        }
        if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO) {
            IN6_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
            auto& to = reinterpret_cast<sockaddr_in6&>(arrival.destination);
            to.sin6_family = AF_INET6;
            to.sin6_addr = info.ipi6_addr;
            arrival.interfaceIndex = info.ipi6_ifindex;
            return arrival;
        }
    }
    return arrival;
}

// Makes `info` the one control message of `message`, in `control`.
template <typename Info>
void setPacketInfo(WSAMSG& message, std::span<char> control, int level, int type,
                   const Info& info) {
    auto* header = reinterpret_cast<WSACMSGHDR*>(control.data());
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = WSA_CMSG_LEN(sizeof info);
    std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
    message.Control = {static_cast<ULONG>(WSA_CMSG_SPACE(sizeof info)), control.data()};
}

bool datagramWaiting(SocketHandle socket) {
    WSAPOLLFD entry{socket, POLLIN, 0};
    return ::WSAPoll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

enum class Outcome { Read, Truncated, Failed };

Outcome receiveOne(LPFN_WSARECVMSG receiveMessage, SocketHandle socket, ReceivedDatagram& datagram,
                   sockaddr_storage& destination) {
    alignas(WSACMSGHDR) char control[packetInfoSpace] = {};
    WSABUF payload{static_cast<ULONG>(datagram.buffer.size()),
                   reinterpret_cast<char*>(datagram.buffer.data())};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&datagram.sender);
    message.namelen = sizeof datagram.sender;
    message.lpBuffers = &payload;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    DWORD received = 0;
    const bool read = receiveMessage(socket, &message, &received, nullptr, nullptr) == 0;
    if (!read && lastSocketError() != WSAEMSGSIZE)
        return Outcome::Failed;
    // Winsock keeps only what fitted and does not tell the real length.
    datagram.length = read ? received : datagram.buffer.size();
    datagram.truncated = !read;
    const Arrival arrival = arrivalOf(message);
    datagram.interfaceIndex = arrival.interfaceIndex;
    destination = arrival.destination;
    return read ? Outcome::Read : Outcome::Truncated;
}

} // namespace

// Winsock has no batch receive and no flag that makes one receive non-blocking. The socket stays
// blocking (so sends on it never fail for a full buffer); instead a wait of no time before each
// read tells whether a datagram is there. Only the socket's one receiving thread reads it, so
// the datagram that the wait saw is still there for the read.
int SocketApi::receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    const std::size_t count = std::min(datagrams.size(), receiveBatchLimit);
    const LPFN_WSARECVMSG receiveMessage = receiveMessageFunction(socket);
    if (receiveMessage == nullptr)
        return -1;
    std::size_t read = 0;
    sockaddr_storage destination; // what a batch has no use for
    while (read < count && datagramWaiting(socket)) {
        const Outcome outcome = receiveOne(receiveMessage, socket, datagrams[read], destination);
        if (outcome == Outcome::Failed) {
            // Those read already go first; a lasting failure shows again on the next call.
            if (read > 0)
                break;
            return -1;
        }
        ++read;
    }
    if (read == 0) {
        setLastSocketError(socketerror::wouldBlock);
        return -1;
    }
    return static_cast<int>(read);
}

ssize_t SocketApi::sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                            const sockaddr_storage& to, const sockaddr_storage* source) {
    WSABUF payload{static_cast<ULONG>(datagram.size()),
                   const_cast<char*>(reinterpret_cast<const char*>(datagram.data()))};
    sockaddr_storage destination = to;
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&destination);
    message.namelen = to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    message.lpBuffers = &payload;
    message.dwBufferCount = 1;

    // The source travels as packet information, as on POSIX.
    alignas(WSACMSGHDR) char control[packetInfoSpace] = {};
    if (source != nullptr) {
        if (source->ss_family == AF_INET6) {
            IN6_PKTINFO info{};
            info.ipi6_addr = reinterpret_cast<const sockaddr_in6*>(source)->sin6_addr;
            setPacketInfo(message, control, IPPROTO_IPV6, IPV6_PKTINFO, info);
        } else {
            IN_PKTINFO info{};
            info.ipi_addr = reinterpret_cast<const sockaddr_in*>(source)->sin_addr;
            setPacketInfo(message, control, IPPROTO_IP, IP_PKTINFO, info);
        }
    }
    DWORD sent = 0;
    if (::WSASendMsg(socket, &message, 0, &sent, nullptr, nullptr) != 0)
        return -1;
    return static_cast<ssize_t>(sent);
}

int SocketApi::receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                      sockaddr_storage& destination) {
    const LPFN_WSARECVMSG receiveMessage = receiveMessageFunction(socket);
    if (receiveMessage == nullptr)
        return -1;
    return receiveOne(receiveMessage, socket, datagram, destination) == Outcome::Failed ? -1 : 0;
}

int SocketApi::close(SocketHandle socket) {
    return ::closesocket(socket);
}

namespace {

// The adapters with their addresses of `family`; nothing, with lastSocketError() set, on failure.
std::optional<std::vector<unsigned char>> adapterList(ULONG family) {
    constexpr ULONG skipped =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // The list can grow between the call that tells its size and the next.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        const ULONG result =
            ::GetAdaptersAddresses(family, skipped, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == NO_ERROR)
            return buffer;
        if (result == ERROR_NO_DATA) // no adapter has an address of the family
            return std::vector<unsigned char>();
        if (result != ERROR_BUFFER_OVERFLOW) {
            setLastSocketError(static_cast<int>(result));
            return std::nullopt;
        }
    }
    setLastSocketError(ERROR_BUFFER_OVERFLOW);
    return std::nullopt;
}

const IP_ADAPTER_ADDRESSES* firstAdapter(const std::vector<unsigned char>& list) {
    return list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
}

// The name that Windows shows for the adapter ("Ethernet", "Wi-Fi"), as a user types it.
std::string friendlyName(const IP_ADAPTER_ADDRESSES& adapter) {
    const wchar_t* name = adapter.FriendlyName;
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return adapter.AdapterName;
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

bool isBroadcastLink(IFTYPE type) {
    return type == IF_TYPE_ETHERNET_CSMACD || type == IF_TYPE_IEEE80211 ||
           type == IF_TYPE_ISO88025_TOKENRING || type == IF_TYPE_FDDI;
}

// PPP, tunnels and the virtual adapters of VPN clients.
bool isPointToPointLink(IFTYPE type) {
    return type == IF_TYPE_PPP || type == IF_TYPE_TUNNEL || type == IF_TYPE_PROP_VIRTUAL ||
           type == IF_TYPE_SLIP;
}

unsigned interfaceFlags(const IP_ADAPTER_ADDRESSES& adapter) {
    unsigned flags = 0;
    if (adapter.OperStatus == IfOperStatusUp)
        flags |= interfaceUp | interfaceRunning;
    else if (adapter.OperStatus == IfOperStatusDormant || adapter.OperStatus == IfOperStatusTesting)
        flags |= interfaceUp;
    if (adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK)
        flags |= interfaceLoopback;
    if (isBroadcastLink(adapter.IfType))
        flags |= interfaceBroadcast;
    if (isPointToPointLink(adapter.IfType))
        flags |= interfacePointToPoint;
    if ((adapter.Flags & IP_ADAPTER_NO_MULTICAST) == 0)
        flags |= interfaceMulticast;
    return flags;
}

} // namespace

int SocketApi::interfaceAddresses(std::vector<NetworkInterface>& addresses) {
    const std::optional<std::vector<unsigned char>> list = adapterList(AF_INET);
    if (!list)
        return -1;
    addresses.clear();
    for (const IP_ADAPTER_ADDRESSES* adapter = firstAdapter(*list); adapter != nullptr;
         adapter = adapter->Next) {
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            if (unicast->Address.lpSockaddr->sa_family != AF_INET)
                continue;
            NetworkInterface address;
            address.name = friendlyName(*adapter);
            address.index = adapter->IfIndex;
            address.flags = interfaceFlags(*adapter);
            sockaddr_in system;
            std::memcpy(&system, unicast->Address.lpSockaddr, sizeof system);
            address.address = system.sin_addr;
            addresses.push_back(std::move(address));
        }
    }
    return 0;
}

int SocketApi::interfaceLinks(std::vector<InterfaceLink>& links) {
    links.clear();
    return 0;
}

int SocketApi::hostAddresses(HostAddresses& host) {
    const std::optional<std::vector<unsigned char>> list = adapterList(AF_UNSPEC);
    if (!list)
        return -1;
    host = {};
    for (const IP_ADAPTER_ADDRESSES* adapter = firstAdapter(*list); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            // The IPv4 and the IPv6 index of one interface may differ; a datagram reports the
            // one of its own family.
            host.addLoopbackInterface(adapter->IfIndex);
            host.addLoopbackInterface(adapter->Ipv6IfIndex);
        }
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next)
            host.addAddress(*unicast->Address.lpSockaddr);
    }
    return 0;
}

} // namespace netlocus
