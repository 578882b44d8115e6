// The test provider: the sim provider of the test-control library's own
// simulated cameras (those camtest controls), registered in the sim
// provider's row when the library is loaded, so that it takes the shipped sim
// provider's place. It adds nothing to what the cameras do; it is
// the row through which a test's cameras reach the front.

#include "TestProvider.h"

#include "ProviderRegistry.h"

namespace camsdk {

// The sim provider's factory, built into this library from the same sources.
std::unique_ptr<Provider> makeSimProvider();

namespace {

class TestProvider final : public Provider {
public:
    explicit TestProvider(std::unique_ptr<Provider> wrapped) : sim(std::move(wrapped)) {}

    int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) override {
        return sim->enumerate(transportMask, out);
    }

    int select(const deviceRecord& record, std::unique_ptr<ListedCamera>& out) override {
        return sim->select(record, out);
    }

private:
    const std::unique_ptr<Provider> sim;
};

std::unique_ptr<Provider> makeTestProvider() {
    auto sim = makeSimProvider();
    if (!sim) return nullptr;
    return std::make_unique<TestProvider>(std::move(sim));
}

// In the sim row, keeping its id, from the moment the library is loaded.
const std::uint32_t registeredId = addProvider("sim", 0, makeTestProvider);

}  // namespace

std::uint32_t testProviderId() { return registeredId; }

}  // namespace camsdk
