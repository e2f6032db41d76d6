// The tests in a namespace where the routing table has no route to 255.255.255.255.
#pragma once

#include "tests/support/networkguard.h"
#include "tests/support/testsocket.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

namespace netlocus::test {

// The errno of a plain send to 255.255.255.255 from a fresh socket, or 0 when it succeeds.
inline int plainBroadcastError() {
    TestSocket probe("0.0.0.0", 0);
    probe.enableBroadcast();
    try {
        probe.sendTo("255.255.255.255", 9, "x"); // discard
        return 0;
    } catch (const std::system_error& error) {
        return error.code().value();
    }
}

class RoutesTest : public InsideTestNetwork {
protected:
    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        // What makes the fallback necessary: Linux routes the limited broadcast address too.
        ASSERT_EQ(plainBroadcastError(), ENETUNREACH) << "this namespace has a route after all";
    }
};

} // namespace netlocus::test
