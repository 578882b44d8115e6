// A USB3 camera whose manifest announces a description file of no bytes or
// of more than any camera's (tevra-camsim --manifest-size): the open is
// refused as a broken description, with a log line giving the size, before
// Aravis allocates a buffer of that size for the download (which aborts the
// process for a terabyte and downloads 64 MiB a kilobyte at a time just above
// the bound).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ListedRecords.h"
#include "LogCapture.h"
#include "Usb3Fixture.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {
namespace {

struct ManifestCase {
    const char* label;
    std::uint64_t announced;
};

void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.label; }

const ManifestCase kBrokenManifests[] = {
    {"NoBytes", 0},
    {"JustAbove64MiB", (std::uint64_t{64} << 20) + 1},
    {"OneTebibyte", std::uint64_t{1} << 40},
    {"Largest", UINT64_MAX},
};

class Usb3BrokenManifestTest : public ::testing::TestWithParam<ManifestCase> {
protected:
    void SetUp() override {
        requireTestUsbStack();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(simulator.startZoo(kUsb3Cameras[0].name, kUsb3Cameras[0].serial, {},
                                       {"--manifest-size", std::to_string(GetParam().announced)}))
            << simulator.error();
        exposeSimulators({&simulator});
    }

    Usb3Simulator simulator;
};

TEST_P(Usb3BrokenManifestTest, OpenIsRefusedWithTheAnnouncedSize) {
    void* handle = nullptr;
    for (const deviceRecord& record : listed(CAM_TRANSPORT_USB3)) {
        if (serialOf(record) != kUsb3Cameras[0].serial) continue;
        ASSERT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
    }
    ASSERT_NE(handle, nullptr) << kUsb3Cameras[0].serial << " not listed";
    std::unique_ptr<void, int (*)(void*)> destroy(handle, MV_CC_DestroyHandle);
    LogCapture log;
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_BAD_DESCRIPTION);
    EXPECT_EQ(
        log.linesWith("its manifest announces a file of " + std::to_string(GetParam().announced) + " bytes").size(),
        1u);
    // Refused, not held: a second try says the same.
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_BAD_DESCRIPTION);
}

INSTANTIATE_TEST_SUITE_P(Manifests, Usb3BrokenManifestTest, ::testing::ValuesIn(kBrokenManifests),
                         [](const ::testing::TestParamInfo<ManifestCase>& param) { return param.param.label; });

}  // namespace
}  // namespace tevratest
