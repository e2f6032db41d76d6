// The seam between the program and the system's sockets: one object that makes the socket calls,
// lists the interfaces, reads the host's addresses, starts the receiving thread and sends and
// receives the simulator's addressed datagrams, each part declared in its own header; and the
// calls that only this system has, whose header the build names (systemsocketcalls_posix.h,
// systemsocketcalls_win32.h). The program
// uses systemSocketApi(); tests derive from SocketApi to inject the rare faults (no IPv6 family, a
// failing option, a short send, a thread that cannot start) and run everything else for real. The
// endpoint turns a failure into an EIdSocketError, which carries the system's text.
#pragma once

#include "discovery/sockets/addresseddatagrams.h"
#include "discovery/sockets/hostaddressreader.h"
#include "discovery/sockets/interfacelisting.h"
#include "discovery/sockets/socketcalls.h"
#include "discovery/sockets/threadstarter.h"
#include NETLOCUS_SYSTEM_SOCKET_CALLS_HEADER

namespace netlocus {

class SocketApi : public SocketCalls,
                  public SystemSocketCalls,
                  public InterfaceListing,
                  public HostAddressReader,
                  public ThreadStarter,
                  public AddressedDatagrams {
public:
    SocketApi() = default;
    virtual ~SocketApi() = default;
    SocketApi(const SocketApi&) = delete;
    SocketApi& operator=(const SocketApi&) = delete;
};

// The real socket layer of this system.
SocketApi& systemSocketApi();

} // namespace netlocus
