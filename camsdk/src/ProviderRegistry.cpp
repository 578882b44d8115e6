#include "ProviderRegistry.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "Log.h"

namespace camsdk {
namespace {

struct Factory {
    const char* name;
    std::unique_ptr<Provider> (*make)();
};

// In listing order: real cameras first.
const Factory kFactories[] = {
#if defined(TEVRACAMSDK_WITH_ARAVIS)
    {"aravis", makeAravisProvider},
#endif
    {"sim", makeSimProvider},
};

// Names a build may lack; asked for, they are reported as not built rather
// than as unknown.
const char* const kKnownNames[] = {"aravis", "sim"};

struct Registry {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::shared_ptr<Provider>> providers;
};

// Never destroyed: a host object destroyed during exit may still close its
// camera through the providers.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

bool isKnown(const std::string& name) {
    for (const char* known : kKnownNames) {
        if (name == known) return true;
    }
    return false;
}

// Names in TEVRA_PROVIDERS; every built one when it is unset or empty.
std::set<std::string> selectedNames() {
    std::set<std::string> names;
    const char* value = std::getenv("TEVRA_PROVIDERS");
    if (value == nullptr || *value == '\0') {
        for (const auto& factory : kFactories) names.insert(factory.name);
        return names;
    }
    std::stringstream list(value);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name.empty()) continue;
        if (isKnown(name)) {
            names.insert(name);
        } else {
            logWarning("TEVRA_PROVIDERS names unknown provider %s; ignored", quotedForLog(name).c_str());
        }
    }
    return names;
}

void load(Registry& reg) {
    reg.providers.clear();
    const auto names = selectedNames();
    for (const auto& factory : kFactories) {
        if (names.count(factory.name) == 0) continue;
        if (auto provider = factory.make()) reg.providers.push_back(std::move(provider));
    }
    for (const auto& name : names) {
        bool built = false;
        for (const auto& factory : kFactories) built = built || name == factory.name;
        if (!built) logWarning("the %s provider was not built; ignored", name.c_str());
    }
    reg.loaded = true;
}

}  // namespace

std::vector<std::shared_ptr<Provider>> activeProviders() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!reg.loaded) load(reg);
    return reg.providers;
}

std::shared_ptr<Provider> activeProvider(std::uint32_t id) {
    for (auto& provider : activeProviders()) {
        if (static_cast<std::uint32_t>(provider->id()) == id) return provider;
    }
    return nullptr;
}

void resetProviders() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.providers.clear();
    reg.loaded = false;
}

}  // namespace camsdk
