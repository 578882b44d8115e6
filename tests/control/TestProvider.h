#pragma once

// The test provider (TestProvider.cpp): the test-control library's simulated
// cameras, in the sim provider's row of the front's registry.

#include <cstdint>

namespace camsdk {

// The provider id its device records carry.
std::uint32_t testProviderId();

}  // namespace camsdk
