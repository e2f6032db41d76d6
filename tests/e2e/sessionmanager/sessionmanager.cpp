// A minimal X session manager for end-to-end tests: it listens for clients on a local ICE socket,
// prints the SESSION_MANAGER value that a client needs (one line on stdout), accepts the client's
// registration (printing "registered"), and once a line arrives on stdin tells the client that
// the session ends (SaveYourself with shutdown). It exits once the client has gone, printing
// "closed", or after 60 seconds.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// The client that SaveYourself goes to: newClient stores each new connection here, so a later
// client replaces an earlier one.
SmsConn client = nullptr;
// Set once the client has registered; SaveYourself waits for it.
bool registered = false;
// Keeps SaveYourself to a single send.
bool told = false;
// Set by closeConnection or by an I/O error on a connection; it ends the loop in main and chooses
// exit status 0.
bool closed = false;

// Answers the client's RegisterClient with a freshly generated ID, then prints registered and
// flushes, so a test reading the pipe sees the line at once rather than when the buffer fills.
Status registerClient(SmsConn connection, SmPointer, char*) {
    char* id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    // The generated ID is the caller's to free once the reply is sent.
    std::free(id);
    registered = true;
    std::printf("registered\n");
    std::fflush(stdout);
    return 1;
}

// These requests are accepted and ignored: the run needs only registration, its own SaveYourself
// and the close.
void interactRequest(SmsConn, SmPointer, int) {}
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn, SmPointer) {}
void saveYourselfDone(SmsConn, SmPointer, Bool) {}

// The ICE connection is fetched before SmsCleanUp frees the session connection, and shutdown
// negotiation is turned off so IceCloseConnection closes at once instead of asking the other side.
void closeConnection(SmsConn connection, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    // Ends the loop in main, which then prints closed.
    closed = true;
}

// SMlib hands the properties over to this callback, so each one and the array are freed here;
// nothing is stored.
void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}
// Likewise the names and their array are this callback's to free.
void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
// Replies with an empty property list.
void getProperties(SmsConn connection, SmPointer) {
    SmsReturnProperties(connection, 0, nullptr);
}

// Accepts every new client: the mask names all ten messages and each gets a callback below;
// returning 1 accepts the connection.
Status newClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
    client = connection;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Any local client may connect: the test's own processes are the only ones around.
Bool anyHost(char*) {
    return True;
}

} // namespace

int main() {
    char error[256] = {};
    // The same anyHost check serves SmsInitialize and, below, each listener.
    if (!SmsInitialize("netlocus-test-sm", "1.0", newClient, nullptr, anyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    int listenerCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "sessionmanager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenerCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    // The comma-separated network IDs of all listeners are the SESSION_MANAGER value a client
    // connects by; the composed string is freed after printing.
    char* networkIds = IceComposeNetworkIdList(listenerCount, listeners);
    std::printf("SESSION_MANAGER=%s\n", networkIds);
    std::fflush(stdout);
    std::free(networkIds);

    std::vector<IceConn> connections;
    // Sixty seconds from start bound the whole run; the 200 ms poll timeout lets the loop notice
    // the deadline even when nothing happens.
    const std::time_t end = std::time(nullptr) + 60;
    bool endRequested = false;
    while (!closed && std::time(nullptr) < end) {
        // Rebuilt each round: slot 0 is stdin, then one slot per listener, then one per accepted
        // connection; the loops below read revents at those offsets.
        std::vector<pollfd> waits;
        // Once the end is requested stdin asks for no events, so further input does not wake the
        // loop.
        waits.push_back({STDIN_FILENO, static_cast<short>(endRequested ? 0 : POLLIN), 0});
        for (int i = 0; i < listenerCount; ++i)
            waits.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : connections)
            waits.push_back({IceConnectionNumber(connection), POLLIN, 0});
        // A poll failure ends the loop with closed still false, which prints timed out and exits
        // 1.
        if (::poll(waits.data(), waits.size(), 200) < 0)
            break;
        if (waits[0].revents != 0) {
            char line[64];
            // Any read that does not fail, even end of file returning 0, counts as the request to
            // end.
            endRequested = ::read(STDIN_FILENO, line, sizeof line) >= 0;
        }
        for (int i = 0; i < listenerCount; ++i) {
            if (waits[static_cast<std::size_t>(i) + 1].revents == 0)
                continue;
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(listeners[i], &status);
            if (connection == nullptr)
                continue;
            // Runs the ICE connection setup until it is decided; only accepted connections are
            // polled later, and rejected ones are dropped.
            while (IceConnectionStatus(connection) == IceConnectPending)
                IceProcessMessages(connection, nullptr, nullptr);
            if (IceConnectionStatus(connection) == IceConnectAccepted)
                connections.push_back(connection);
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (waits[static_cast<std::size_t>(listenerCount) + 1 + i].revents == 0)
                continue;
            // An I/O error means the client has gone without a close message, which also ends the
            // run.
            if (IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                closed = true;
            }
        }
        // SaveYourself with shutdown True goes out once, only after both registration and the end
        // request, which may come in either order.
        if (registered && endRequested && !told) {
            SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
            told = true;
        }
    }
    std::printf("%s\n", closed ? "closed" : "timed out");
    return closed ? 0 : 1;
}
