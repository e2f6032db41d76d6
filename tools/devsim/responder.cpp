#include "tools/devsim/responder.h"

#include "discovery/sockets/socketapi.h"
#include "tools/common/polltimeout.h"
#include "tools/devsim/devicereply.h"
#include "tools/devsim/escapes.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace netlocus::devsim {

namespace {

constexpr std::string_view knxProbe = "Searching olts\n";
constexpr std::string_view voiceProbe = "Searching osls\n";

bool holds(std::span<const std::uint8_t> datagram, std::string_view text) {
    return std::equal(datagram.begin(), datagram.end(), text.begin(), text.end());
}

std::chrono::nanoseconds milliseconds(double value) {
    return std::chrono::nanoseconds(static_cast<long long>(value * 1e6));
}

} // namespace

Responder::Responder(const Options& options)
    : m_options(options)
    , m_reply(options.rawReply ? *options.rawReply : deviceReply(options.kind, options.detail))
    , m_buffer(65536) {
    // Every source must be an address of this host: check now rather than at the first reply.
    for (const NetAddress& source : options.sources) {
        UdpSocket check(source.family());
        NetAddress local = source;
        local.setPort(0);
        check.bind(local);
    }
    for (const int family : {AF_INET, AF_INET6}) {
        std::optional<UdpSocket> socket = UdpSocket::tryCreate(family);
        if (!socket)
            continue;
        if (options.sharePort)
            socket->setOption(SOL_SOCKET, SO_REUSEADDR, 1, "cannot share the port");
        socket->bind(NetAddress::any(family, options.port));
        socket->enableDestinationReport();
        if (family == AF_INET)
            socket->setOption(SOL_SOCKET, SO_BROADCAST, 1, "cannot allow broadcasts");
        m_sockets.push_back(std::move(*socket));
    }
}

std::string Responder::listeningText() const {
    std::string text = "listening on";
    // Appended in turn rather than as " " + text(), on which GCC 12 warns falsely of
    // overlapping copies (-Wrestrict, GCC bug 105329).
    for (const UdpSocket& socket : m_sockets) {
        text += ' ';
        text += NetAddress::any(socket.family(), m_options.port).text();
    }
    return text;
}

void Responder::run(const tools::StopRequest& stop) {
    // The sockets in the order of m_sockets, and the stop last.
    std::vector<WaitEntry> waitSet;
    for (const UdpSocket& socket : m_sockets)
        waitSet.push_back({socket.descriptor(), POLLIN, 0});
    waitSet.push_back({stop.handle(), POLLIN, 0});
    WaitEntry& stopEntry = waitSet.back();

    for (;;) {
        const bool finished = m_options.exitAfter && m_answered >= *m_options.exitAfter;
        if (finished && m_pending.empty())
            return;
        // Once enough datagrams are answered, only the stop and the replies still due are
        // waited for.
        const std::span<WaitEntry> watched =
            finished ? std::span<WaitEntry>(&stopEntry, 1) : std::span<WaitEntry>(waitSet);
        for (WaitEntry& entry : watched)
            entry.revents = 0;
        if (systemSocketApi().wait(watched, waitLimit()) < 0) {
            if (lastSocketError() == socketerror::interrupted)
                continue;
            throw std::system_error(lastSocketError(), socketErrorCategory(),
                                    "cannot wait for datagrams");
        }
        if (stopEntry.revents != 0 && stop.take() != tools::StopKind::none)
            return;
        if (!finished)
            for (std::size_t i = 0; i < m_sockets.size(); ++i)
                if (waitSet[i].revents != 0)
                    receiveFrom(m_sockets[i]);
        sendDue();
    }
}

int Responder::waitLimit() const {
    return m_pending.empty() ? -1 : tools::pollTimeoutUntil(Clock::now(), m_pending.front().due);
}

void Responder::receiveFrom(UdpSocket& socket) {
    const UdpSocket::Received received = socket.receive(m_buffer);
    const std::span<const std::uint8_t> datagram(m_buffer.data(),
                                                 std::min(received.length, m_buffer.size()));
    if (m_options.report) {
        const std::string line = "received from=" + received.from.text() +
                                 " to=" + (received.to ? received.to->hostText() : "?") +
                                 " bytes=" + std::to_string(received.length) + " text=\"" +
                                 escape(datagram) + "\"\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!wanted(datagram))
        return;
    ++m_answered;
    schedule(m_options.replyTo ? *m_options.replyTo : received.from);
}

bool Responder::wanted(std::span<const std::uint8_t> datagram) const {
    AnswerTo answerTo =
        m_options.kind == DeviceKind::VoiceControl ? AnswerTo::VoiceProbe : AnswerTo::KnxProbe;
    if (m_options.answerTo)
        answerTo = *m_options.answerTo;
    else if (m_options.rawReply)
        answerTo = AnswerTo::EitherProbe;
    switch (answerTo) {
    case AnswerTo::KnxProbe:
        return holds(datagram, knxProbe);
    case AnswerTo::VoiceProbe:
        return holds(datagram, voiceProbe);
    case AnswerTo::EitherProbe:
        return holds(datagram, knxProbe) || holds(datagram, voiceProbe);
    case AnswerTo::Anything:
        return true;
    }
    return false;
}

UdpSocket* Responder::socketFor(int family) {
    for (UdpSocket& socket : m_sockets)
        if (socket.family() == family)
            return &socket;
    return nullptr;
}

void Responder::schedule(const NetAddress& to) {
    UdpSocket* socket = socketFor(to.family());
    if (socket == nullptr) {
        std::fprintf(stderr, "netlocus-devsim: no %s socket to reply to %s\n",
                     to.family() == AF_INET6 ? "IPv6" : "IPv4", to.text().c_str());
        std::fflush(stderr);
        return;
    }
    std::vector<const NetAddress*> sources;
    for (const NetAddress& source : m_options.sources)
        if (source.family() == to.family())
            sources.push_back(&source);
    if (sources.empty())
        sources.push_back(nullptr);

    const auto first = Clock::now() + milliseconds(m_options.delayMilliseconds);
    for (unsigned i = 0; i < m_options.count; ++i) {
        const auto due = first + i * milliseconds(m_options.intervalMilliseconds);
        for (const NetAddress* source : sources)
            m_pending.push_back({due, to, source, socket});
    }
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Send& a, const Send& b) { return a.due < b.due; });
}

void Responder::sendDue() {
    const auto now = Clock::now();
    auto end = m_pending.begin();
    for (; end != m_pending.end() && end->due <= now; ++end) {
        if (end->socket->sendFrom(m_reply, end->to, end->source) < 0) {
            const std::error_code error(lastSocketError(), socketErrorCategory());
            std::fprintf(stderr, "netlocus-devsim: cannot reply to %s: %s\n",
                         end->to.text().c_str(), error.message().c_str());
            std::fflush(stderr);
        }
    }
    m_pending.erase(m_pending.begin(), end);
}

} // namespace netlocus::devsim
