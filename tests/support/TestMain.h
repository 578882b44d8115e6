#pragma once

// The set-up that every GoogleTest main of a suite on the loopback-only
// network shares (TestNetwork.h), called right after InitGoogleTest.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "LoopbackNamespace.h"
#include "TestNetwork.h"

namespace tevratest {

// Why the suite's tests cannot run here, as main's enterTestNetwork said;
// empty when they can.
inline std::string& suiteProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

// Chooses `provider` and, unless GoogleTest only lists the tests, enters a
// loopback-only network namespace, then runs `thenCheck` (what else the suite
// needs there: a program, a socket) when given. Returns "" when the suite can
// run, otherwise why not, after saying on stderr that `suite` is skipped; the
// tests skip with that reason.
inline std::string enterTestNetwork(Provider provider, const char* suite,
                                    const std::function<std::string()>& thenCheck = {}) {
    chooseProvider(provider);
    if (::testing::GTEST_FLAG(list_tests)) return {};
    std::string problem = enterLoopbackNetwork(provider);
    if (problem.empty() && thenCheck) problem = thenCheck();
    if (!problem.empty()) std::fprintf(stderr, "%s skipped: %s\n", suite, problem.c_str());
    return problem;
}

// For enterTestNetwork's `thenCheck`: gives up CAP_NET_RAW, so that Aravis
// streams through ordinary UDP sockets as it does for an ordinary user (and
// loses frames unless the provider sets a large receive buffer); says so when
// it cannot, and the suite runs on.
inline std::string streamAsAnOrdinaryUser() {
    const std::string capability = dropRawSocketCapability();
    if (!capability.empty()) std::fprintf(stderr, "keeping CAP_NET_RAW: %s\n", capability.c_str());
    return {};
}

// A test of a suite on the loopback-only network: skipped with main's reason
// where there is none, and failed where more than loopback is seen (discovery
// only where loopback is all there is). A fixture that sets up more calls
// this SetUp first and returns when it skipped or failed (setUpFailed()).
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
        ASSERT_EQ(networkInterfaces(), "lo");
    }
    bool setUpFailed() const { return IsSkipped() || HasFatalFailure(); }
};

}  // namespace tevratest
