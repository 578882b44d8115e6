#include "Providers.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace camsdk {
namespace {

struct Registry {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::shared_ptr<Provider>> providers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Names in TEVRA_PROVIDERS, or every built provider when it is unset or empty.
std::set<std::string> selectedNames() {
    std::set<std::string> names;
    const char* value = std::getenv("TEVRA_PROVIDERS");
    if (value == nullptr || *value == '\0') return {"aravis", "sim"};
    std::stringstream list(value);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == "aravis" || name == "sim") {
            names.insert(name);
        } else if (!name.empty()) {
            std::fprintf(stderr, "tevracamsdk: TEVRA_PROVIDERS names unknown provider '%s'; ignored\n",
                         name.c_str());
        }
    }
    return names;
}

void load(Registry& reg) {
    reg.providers.clear();
    const auto names = selectedNames();
#if defined(TEVRACAMSDK_WITH_ARAVIS)
    if (names.count("aravis") != 0) {
        if (auto aravis = makeAravisProvider()) reg.providers.push_back(std::move(aravis));
    }
#else
    if (names.count("aravis") != 0 && std::getenv("TEVRA_PROVIDERS") != nullptr &&
        *std::getenv("TEVRA_PROVIDERS") != '\0') {
        std::fprintf(stderr, "tevracamsdk: the aravis provider was not built; ignored\n");
    }
#endif
    if (names.count("sim") != 0) {
        if (auto sim = makeSimProvider()) reg.providers.push_back(std::move(sim));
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
        if (provider->id() == id) return provider;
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
