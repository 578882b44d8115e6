#pragma once

// The set-up that every GoogleTest main of a suite on the loopback-only
// network shares (TestNetwork.h), called right after InitGoogleTest.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "TestNetwork.h"

namespace tevratest {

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

}  // namespace tevratest
