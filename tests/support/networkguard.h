// The fixtures of the tests that send real datagrams: each fails before the test body runs when
// the test is outside the private test network (insideTestNetwork), so no test traffic can leave
// this machine's own namespace.
#pragma once

#include "tests/support/testnetwork.h"

#include <gtest/gtest.h>
#include <string>

namespace netlocus::test {

class InsideTestNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(insideTestNetwork(why)) << why;
    }
};

// For the tests whose peers live in the device namespace of the lan topology.
class InsideTestLan : public InsideTestNetwork {
protected:
    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(deviceNamespace().empty()) << "this test needs the harness's lan topology";
    }
};

} // namespace netlocus::test
