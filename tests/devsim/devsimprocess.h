// netlocus-devsim run as a child process in the harness's device namespace, with its standard
// output and error captured. The process is ended (by its PID) when the object goes.
#pragma once

#include "tests/support/testnetwork.h"
#include "tests/support/waits.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace netlocus::test {

class DevsimProcess {
public:
    // Starts "ip netns exec <namespace> netlocus-devsim ARGS..." in the harness's device
    // namespace, or in the one named.
    explicit DevsimProcess(const std::vector<std::string>& arguments,
                           const std::string& networkNamespace = deviceNamespace());
    ~DevsimProcess();
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    // Reads output until a line of standard output starts with `prefix`; false after `limit`.
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds limit = waitCeiling());
    // Reads output until `count` lines of standard output start with `prefix`.
    bool waitForLines(const std::string& prefix, std::size_t count,
                      std::chrono::milliseconds limit = waitCeiling());
    // Sends the process `number`, by its PID.
    void signal(int number) const;
    // Waits for the process to end; its exit status, or nothing after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit = waitCeiling());

    // Every complete line of standard output so far / all of standard error so far.
    std::vector<std::string> lines();
    std::string errors();

private:
    void readAvailable(std::chrono::milliseconds limit);

    pid_t m_pid = -1;
    int m_output = -1;
    int m_error = -1;
    std::string m_outputText;
    std::string m_errorText;
    std::optional<int> m_status;
};

} // namespace netlocus::test
