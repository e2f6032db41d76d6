// Answer mode: listens on the port over IPv4 and, where the system offers it, IPv6, and answers
// each datagram that matches --answer with the configured replies, once per simulated device, at
// the configured times. Replies leave the listening socket, so their source port is the port.
#pragma once

#include "tools/common/stoprequest.h"
#include "tools/devsim/options.h"
#include "tools/devsim/udpsocket.h"

#include <chrono>
#include <string>
#include <vector>

namespace netlocus::devsim {

class Responder {
public:
    // Binds the listening sockets; throws std::system_error (e.g. the port is taken).
    explicit Responder(const Options& options);
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The text of the "listening on ..." line.
    std::string listeningText() const;

    // Answers until a stop is requested or --exit-after is reached. Throws std::system_error
    // when the system cannot wait.
    void run(const tools::StopRequest& stop);

private:
    using Clock = std::chrono::steady_clock;
    struct Send {
        Clock::time_point due;
        NetAddress to;
        const NetAddress* source; // one of the options' sources, or null
        UdpSocket* socket;
    };

    // Milliseconds for the wait until the next reply is due; -1 when none is.
    int waitLimit() const;
    void receiveFrom(UdpSocket& socket);
    bool wanted(std::span<const std::uint8_t> datagram) const;
    void schedule(const NetAddress& to);
    void sendDue();
    UdpSocket* socketFor(int family);

    const Options& m_options;
    std::vector<std::uint8_t> m_reply;
    std::vector<UdpSocket> m_sockets;
    std::vector<Send> m_pending; // kept sorted by due time
    std::vector<std::uint8_t> m_buffer;
    unsigned m_answered = 0;
};

} // namespace netlocus::devsim
