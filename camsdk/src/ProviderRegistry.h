#pragma once

// Which providers are active: those TEVRA_PROVIDERS names (comma-separated),
// by default every one that was built, real cameras first. Made on first use.

#include <memory>
#include <vector>

#include "Provider.h"

namespace camsdk {

std::vector<std::shared_ptr<Provider>> activeProviders();

// The active provider with this id, or null.
std::shared_ptr<Provider> activeProvider(std::uint32_t id);

// Reads TEVRA_PROVIDERS again on next use.
void resetProviders();

// The factories of the providers that were built; each returns null when its
// provider cannot start (its library missing at run time, for instance).
std::unique_ptr<Provider> makeSimProvider();
#if defined(TEVRACAMSDK_WITH_ARAVIS)
std::unique_ptr<Provider> makeAravisProvider();
#endif

}  // namespace camsdk
