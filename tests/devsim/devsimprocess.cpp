/*
 * Runs the simulator under "ip netns exec" as a child with its standard output and error on two
 * pipes, and gathers what they carry into two strings. Nothing reads the pipes in the background:
 * waitForLines, wait and errors each pull in what is ready through readAvailable, and lines parses
 * only what has been read so far. The exit status is kept once waitpid reports it. The destructor
 * ends a child that has no recorded status with SIGTERM, then SIGKILL after five seconds.
 */
#include "tests/devsim/devsimprocess.h"

#include "tests/support/testnetwork.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace netlocus::test {

namespace {

// O_CLOEXEC keeps these pipe ends out of the child; the dup2 copies onto its standard output and
// error do not carry the flag, so only those survive the exec.
void makePipe(int (&ends)[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
}

} // namespace

DevsimProcess::DevsimProcess(const std::vector<std::string>& arguments,
                             const std::string& networkNamespace) {
    // posix_spawnp looks up ip through PATH. argv points into these strings, so command must live
    // until the spawn returns.
    std::vector<std::string> command = {"ip", "netns", "exec", networkNamespace, NETLOCUS_DEVSIM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2], error[2];
    makePipe(output);
    makePipe(error);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    // The parent closes its write ends right after the spawn, so the read ends reach end of file
    // once the child's copies close.
    const int spawned = ::posix_spawnp(&m_pid, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(error[1]);
    m_output = output[0];
    m_error = error[0];
    if (spawned != 0)
        throw std::system_error(spawned, std::generic_category(), "cannot start netlocus-devsim");
}

DevsimProcess::~DevsimProcess() {
    // Without a recorded status the child may still be running: SIGTERM goes first, and if the
    // child has not ended within five seconds, SIGKILL and a blocking waitpid reap it.
    if (!m_status) {
        ::kill(m_pid, SIGTERM);
        if (!wait(std::chrono::seconds(5))) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ::close(m_output);
    ::close(m_error);
}

void DevsimProcess::signal(int number) const {
    ::kill(m_pid, number);
}

void DevsimProcess::readAvailable(std::chrono::milliseconds limit) {
    pollfd ends[2] = {{m_output, POLLIN, 0}, {m_error, POLLIN, 0}};
    // poll waits up to limit for either pipe, and a timeout or error reads nothing. Each call
    // reads at most 4096 bytes from each ready pipe.
    if (::poll(ends, 2, static_cast<int>(limit.count())) <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (ends[i].revents == 0)
            continue;
        const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
        if (got > 0)
            (i == 0 ? m_outputText : m_errorText).append(buffer, static_cast<std::size_t>(got));
        else
            ends[i].fd = -1;
    }
}

bool DevsimProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds limit) {
    return waitForLines(prefix, 1, limit);
}

bool DevsimProcess::waitForLines(const std::string& prefix, std::size_t count,
                                 std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::vector<std::string> seen = lines();
        if (static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const auto& line) {
                return line.starts_with(prefix);
            })) >= count)
            return true;
        const auto left = end - std::chrono::steady_clock::now();
        // Lines are counted before the deadline and exit checks, so a line read in the pass that
        // saw the child exit is still found.
        if (left <= std::chrono::milliseconds::zero() || m_status)
            return false;
        readAvailable(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        int status = 0;
        // The status is stored as a shell gives it: the exit code, or 128 plus the signal, so
        // SIGTERM (15) gives 143. The extra 100 ms read collects output written just before the
        // end.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            readAvailable(std::chrono::milliseconds(100));
        }
    }
}

std::optional<int> DevsimProcess::wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!m_status) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        readAvailable(std::chrono::milliseconds(20));
    }
    // Two reads without waiting take up to 8192 more bytes from each pipe still holding output
    // after the exit.
    readAvailable(std::chrono::milliseconds(0));
    readAvailable(std::chrono::milliseconds(0));
    return m_status;
}

// Only lines ended by a newline count: getline sets eof on a last line without one, so "a\nb"
// gives just "a" until b's newline arrives. This method reads nothing from the pipes itself.
std::vector<std::string> DevsimProcess::lines() {
    std::vector<std::string> result;
    std::istringstream stream(m_outputText);
    std::string line;
    while (std::getline(stream, line))
        if (!stream.eof())
            result.push_back(line);
    return result;
}

std::string DevsimProcess::errors() {
    // Reads what is ready now, without waiting, so the text includes messages written since the
    // last read.
    readAvailable(std::chrono::milliseconds(0));
    return m_errorText;
}

} // namespace netlocus::test
