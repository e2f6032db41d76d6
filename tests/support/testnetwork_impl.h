/*
 * Defines inNamespace: a fresh thread opens the namespace's /run/netns file, enters it with setns
 * and runs the body there. Any exception, from entering or from the body, is kept and rethrown on
 * the caller's thread after join.
 */
#pragma once

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace netlocus::test {

template <typename Body> void inNamespace(const std::string& name, Body&& body) {
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            const std::string path = "/run/netns/" + name;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw std::system_error(errno, std::generic_category(), "cannot open " + path);
            const int rc = ::setns(fd, CLONE_NEWNET);
            // errno is saved before close, which may overwrite it.
            const int setnsError = errno;
            ::close(fd);
            if (rc != 0)
                throw std::system_error(setnsError, std::generic_category(),
                                        "cannot enter namespace " + name);
            std::forward<Body>(body)();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace netlocus::test
