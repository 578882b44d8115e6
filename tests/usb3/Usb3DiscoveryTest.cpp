// Discovery through the camera library and TevraCamera: simulated USB3
// cameras listed with their serials and the USB3 transport, beside a GigE
// Vision camera (tevra-camsim --gige on 127.0.0.1, a zoo camera), and opened
// by serial; the same cameras through tevracam list and the Python module.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ChildProcess.h"
#include "Usb3Fixture.h"
#include "ZooCamsim.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {
namespace {

constexpr const char* kGigESerial = "GV4242";

// serial -> transport of every camera the camera library lists.
std::map<std::string, std::uint32_t> listedTransports() {
    std::map<std::string, std::uint32_t> listed;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return listed;
    for (std::uint32_t i = 0; i < list.deviceCount && i < CAM_MAX_DEVICES; ++i) {
        if (list.devices[i] != nullptr) listed[camRecordSerial(*list.devices[i])] = list.devices[i]->transportType;
    }
    return listed;
}

class Usb3DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        requireTestUsbStack();
        if (IsSkipped() || HasFatalFailure()) return;
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(cameras[i].startZoo(kUsb3Cameras[i].name, kUsb3Cameras[i].serial)) << cameras[i].error();
        }
        exposeSimulators({&cameras[0], &cameras[1]});
    }

    Usb3Simulator cameras[2];
};

TEST_F(Usb3DiscoveryTest, UsbCamerasAreListedAsUsb3BesideAGigECamera) {
    tevratest::ZooCamsim gige;
    ASSERT_TRUE(gige.start("FLIR-BFS-PGE-23S6C", kGigESerial, {})) << gige.error();
    const auto listed = listedTransports();
    ASSERT_EQ(listed.count(kUsb3Cameras[0].serial), 1u);
    ASSERT_EQ(listed.count(kUsb3Cameras[1].serial), 1u);
    ASSERT_EQ(listed.count(kGigESerial), 1u);
    EXPECT_EQ(listed.at(kUsb3Cameras[0].serial), CAM_TRANSPORT_USB3);
    EXPECT_EQ(listed.at(kUsb3Cameras[1].serial), CAM_TRANSPORT_USB3);
    EXPECT_EQ(listed.at(kGigESerial), CAM_TRANSPORT_GIGE);

    auto camera = TevraCamera::createInstance(HaiKang);
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    for (const char* serial : {kUsb3Cameras[0].serial, kUsb3Cameras[1].serial, kGigESerial}) {
        EXPECT_NE(std::find(serials.begin(), serials.end(), serial), serials.end()) << serial;
    }
}

TEST_F(Usb3DiscoveryTest, EachUsbCameraOpensBySerialAndSaysItsOwn) {
    for (std::size_t i = 0; i < 2; ++i) {
        auto camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open(kUsb3Cameras[i].serial), TevraCamera::OK) << kUsb3Cameras[i].serial;
        EXPECT_EQ(camera->getSerialNumber(), kUsb3Cameras[i].serial);
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

TEST_F(Usb3DiscoveryTest, AnUnpluggedCameraIsNotListed) {
    ASSERT_TRUE(cameras[1].unplug()) << cameras[1].error();
    const auto listed = listedTransports();
    EXPECT_EQ(listed.count(kUsb3Cameras[0].serial), 1u);
    EXPECT_EQ(listed.count(kUsb3Cameras[1].serial), 0u);
    auto camera = TevraCamera::createInstance(HaiKang);
    EXPECT_EQ(camera->open(kUsb3Cameras[1].serial), TevraCamera::NOT_FOUND);
}

TEST_F(Usb3DiscoveryTest, TevracamListShowsThemWithTheirTransport) {
    ChildProcess tool;
    ASSERT_TRUE(tool.start({TEVRA_TEVRACAM_PROGRAM, "list"}, withEnvironment({}, Input::Pipe))) << tool.error();
    EXPECT_EQ(tool.finish(), 0);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(tool.output().find(std::string(kUsb3Cameras[i].serial) + "\tUSB3"), std::string::npos)
            << tool.output();
    }
}

TEST_F(Usb3DiscoveryTest, PythonListsThem) {
    if (std::string(TEVRA_PYTHON_MODULE_DIR).empty()) GTEST_SKIP() << "the Python module is not built";
    ChildProcess python;
    std::vector<std::string> environment = {std::string("PYTHONPATH=") + TEVRA_PYTHON_MODULE_DIR,
                                            "PYTHONDONTWRITEBYTECODE=1"};
    if (!std::string(TEVRA_PYTHON_PRELOAD).empty()) {
        environment.push_back(std::string("LD_PRELOAD=") + TEVRA_PYTHON_PRELOAD);
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    ASSERT_TRUE(python.start(
        {TEVRA_PYTHON_PROGRAM, "-c", "import tevracamera\nfor s in sorted(tevracamera.list_cameras()): print(s)"},
        withEnvironment(environment, Input::Pipe)))
        << python.error();
    EXPECT_EQ(python.finish(), 0) << python.output();
    std::vector<std::string> expected = {kUsb3Cameras[0].serial, kUsb3Cameras[1].serial};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(python.output(), expected[0] + "\n" + expected[1] + "\n");
}

}  // namespace
}  // namespace tevratest
