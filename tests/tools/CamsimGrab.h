#pragma once

// What the tevracam tests on tevra-camsim share: why they cannot run here
// (set by main), and a zoo camera served on 127.0.0.1 with the test's options.

#include <string>
#include <vector>

namespace tevratest {

// Empty when the tests can run.
std::string& camsimProblem();

}  // namespace tevratest
