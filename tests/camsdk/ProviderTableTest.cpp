// The provider table: rows added at run time, as the test-control library adds
// its own, next to the table's own sim row.

#include "ProviderRegistry.h"
#include "SimFixture.h"
#include "tevralog/TevraLog.h"

namespace tevratest {
namespace {

constexpr std::uint32_t kExtraId = 77;

// Lists one GigE camera it cannot open, counting the records handed to it.
class ExtraProvider final : public camsdk::Provider {
public:
    int enumerate(std::uint32_t, std::vector<camsdk::DeviceInfo>& out) override {
        camsdk::DeviceInfo info;
        info.transportType = CAM_TRANSPORT_GIGE;
        info.deviceKey = 5;
        info.serial = "EXTRA-1";
        out.push_back(info);
        return CAM_OK;
    }
    int select(const deviceRecord&, std::unique_ptr<camsdk::ListedCamera>&) override {
        ++selected;
        return CAM_E_NO_DEVICE;
    }

    static inline int selected = 0;
};

std::unique_ptr<camsdk::Provider> makeExtra() { return std::make_unique<ExtraProvider>(); }

class ProviderTable : public SimTest {
protected:
    static void SetUpTestSuite() {
        camsdk::addProvider("extra", kExtraId, makeExtra);
        camsdk::addProvider("absent", 78, nullptr);  // a row whose provider the build left out
    }

    // The records listed with TEVRA_PROVIDERS set to `names`.
    std::vector<deviceRecord> listedWith(const char* names) {
        setenv("TEVRA_PROVIDERS", names, 1);
        camsdk::resetProviders();
        auto records = listed();
        setenv("TEVRA_PROVIDERS", "sim", 1);
        camsdk::resetProviders();
        return records;
    }
};

TEST_F(ProviderTable, AnAddedRowIsListedLastWithItsId) {
    const auto records = listedWith("extra,sim");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(serialOf(records[0]), "G1");
    EXPECT_EQ(serialOf(records[1]), "U1");
    EXPECT_EQ(serialOf(records[2]), "EXTRA-1");
    EXPECT_EQ(records[2].provider, kExtraId);
    EXPECT_EQ(records[2].deviceKey, 5u);
    EXPECT_NE(records[0].provider, kExtraId);
}

TEST_F(ProviderTable, ARecordIsHandedToTheProviderItNames) {
    auto records = listedWith("extra");
    ASSERT_EQ(records.size(), 1u);
    setenv("TEVRA_PROVIDERS", "extra", 1);
    camsdk::resetProviders();
    void* handle = nullptr;
    const int selectedBefore = ExtraProvider::selected;
    EXPECT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_E_NO_DEVICE);  // the extra provider's answer
    EXPECT_EQ(ExtraProvider::selected, selectedBefore + 1) << "the record never reached the extra provider";
    records[0].provider = 0;
    EXPECT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_E_NO_DEVICE);  // no provider at all
    EXPECT_EQ(ExtraProvider::selected, selectedBefore + 1) << "a record naming no provider reached one";
    EXPECT_EQ(handle, nullptr);
    setenv("TEVRA_PROVIDERS", "sim", 1);
    camsdk::resetProviders();
}

TEST_F(ProviderTable, ARowWithoutFactoryIsReportedAsNotBuilt) {
    std::vector<std::string> lines;
    tevralog::setCallback([&](tevralog::Level, const char* line) { lines.emplace_back(line); });
    const auto records = listedWith("absent,sim");
    tevralog::setCallback(nullptr);
    EXPECT_EQ(records.size(), 2u);  // the sim cameras alone
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the absent provider was not built; ignored"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace tevratest
