#pragma once

// Which providers are active: those TEVRA_PROVIDERS names (comma-separated),
// by default every one that was built, real cameras first. Made on first use.
// The table of providers is in ProviderRegistry.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include "Provider.h"

namespace camsdk {

// An active provider and the id its records carry (deviceRecord::provider).
struct ActiveProvider {
    std::uint32_t id = 0;
    std::shared_ptr<Provider> provider;
};

std::vector<ActiveProvider> activeProviders();

// The active provider with this id, or null.
std::shared_ptr<Provider> activeProvider(std::uint32_t id);

// Reads TEVRA_PROVIDERS again on next use.
CAMSDK_API void resetProviders();

using ProviderFactory = std::unique_ptr<Provider> (*)();

// A provider that lives outside this library (the test-control library's),
// added to the table at run time. Under the name of a provider of the table
// it takes that one's place, and with id 0 keeps that one's id (so records
// keep naming it); under a new name it is listed last. Returns the id its
// records carry.
CAMSDK_API std::uint32_t addProvider(const char* name, std::uint32_t id, ProviderFactory make);

}  // namespace camsdk
