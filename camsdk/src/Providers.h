#pragma once

#include <memory>
#include <vector>

#include "Provider.h"

namespace camsdk {

// The providers that TEVRA_PROVIDERS selects (default: every one that was
// built), real cameras first. Created on first use.
std::vector<std::shared_ptr<Provider>> activeProviders();

// The active provider with this id, or null.
std::shared_ptr<Provider> activeProvider(std::uint32_t id);

// Reads TEVRA_PROVIDERS again on next use.
void resetProviders();

}  // namespace camsdk
