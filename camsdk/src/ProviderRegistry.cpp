#include "ProviderRegistry.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "Log.h"

namespace camsdk {

// The providers, one row each, in listing order (real cameras first):
//   X(name in TEVRA_PROVIDERS, id its records carry (stable, never reused, 0 is
//     no provider), factory)
// The factory is defined in the provider's own directory. It is declared weak
// below, so that a provider the build leaves out (its TEVRA_WITH_ option) has
// a null factory and is reported as not built rather than as unknown.
#define CAMSDK_PROVIDERS(X)            \
    X("aravis", 2, makeAravisProvider) \
    X("sim", 1, makeSimProvider)

#define CAMSDK_DECLARE_FACTORY(name, id, factory) std::unique_ptr<Provider> factory() __attribute__((weak));
CAMSDK_PROVIDERS(CAMSDK_DECLARE_FACTORY)
#undef CAMSDK_DECLARE_FACTORY

namespace {

struct Row {
    std::string name;
    std::uint32_t id;
    ProviderFactory make;  // null when not built
};

std::vector<Row> builtInRows() {
    return {
#define CAMSDK_PROVIDER_ROW(name, id, factory) Row{name, id, factory},
        CAMSDK_PROVIDERS(CAMSDK_PROVIDER_ROW)
#undef CAMSDK_PROVIDER_ROW
    };
}

struct Registry {
    std::mutex mutex;
    std::vector<Row> rows = builtInRows();
    bool loaded = false;
    std::vector<ActiveProvider> providers;
};

// Never destroyed: a host object destroyed during exit may still close its
// camera through the providers.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

const Row* rowNamed(const std::vector<Row>& rows, const std::string& name) {
    for (const auto& row : rows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// Names in TEVRA_PROVIDERS; every built one when it is unset or empty.
std::set<std::string> selectedNames(const std::vector<Row>& rows) {
    std::set<std::string> names;
    const char* value = std::getenv("TEVRA_PROVIDERS");
    if (value == nullptr || *value == '\0') {
        for (const auto& row : rows) {
            if (row.make != nullptr) names.insert(row.name);
        }
        return names;
    }
    std::stringstream list(value);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name.empty()) continue;
        if (const Row* row = rowNamed(rows, name)) {
            if (row->make != nullptr) {
                names.insert(name);
            } else {
                logWarning("the %s provider was not built; ignored", name.c_str());
            }
        } else {
            logWarning("TEVRA_PROVIDERS names unknown provider %s; ignored", quotedForLog(name).c_str());
        }
    }
    return names;
}

void load(Registry& reg) {
    reg.providers.clear();
    const auto names = selectedNames(reg.rows);
    for (const auto& row : reg.rows) {
        if (names.count(row.name) == 0) continue;
        if (auto provider = row.make()) reg.providers.push_back({row.id, std::move(provider)});
    }
    reg.loaded = true;
}

}  // namespace

std::vector<ActiveProvider> activeProviders() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!reg.loaded) load(reg);
    return reg.providers;
}

std::shared_ptr<Provider> activeProvider(std::uint32_t id) {
    for (auto& active : activeProviders()) {
        if (active.id == id) return active.provider;
    }
    return nullptr;
}

void resetProviders() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.providers.clear();
    reg.loaded = false;
}

std::uint32_t addProvider(const char* name, std::uint32_t id, ProviderFactory make) {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    Row row{name, id, make};
    bool replaced = false;
    for (auto& existing : reg.rows) {
        if (existing.name == row.name) {
            if (row.id == 0) row.id = existing.id;
            existing = row;
            replaced = true;
        }
    }
    if (!replaced) reg.rows.push_back(row);
    reg.providers.clear();
    reg.loaded = false;
    return row.id;
}

}  // namespace camsdk
