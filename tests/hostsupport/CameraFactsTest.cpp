// The camera facts hosts show beyond the 23 operations (tevrahost/CameraFacts.h),
// on simulated cameras: each camera's transport in listing order, and the
// pixel format a camera holds and those it offers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <TevraCamera.h>
#include <tevrahost/CameraFacts.h>

#include "TestNetwork.h"
#include "tevracamsdk/TestControl.h"

namespace {

constexpr unsigned kMono8 = 0x01080001;
constexpr unsigned kBayerRG8 = 0x01080009;
constexpr unsigned kRgb8 = 0x02180014;

class CameraFactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        ASSERT_EQ(camtest::setSimCameras("gige:CF-G:64x48:0:BayerRG8+Mono8,usb3:CF-U:32x24:0"), 2);
    }

    void TearDown() override {
        // Every fact is read on a handle of its own that is released again.
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.devicesOpen, 0u);
        camtest::reset();
    }
};

TEST_F(CameraFactsTest, ListsEachCameraWithItsTransportInListingOrder) {
    const std::vector<tevra::ListedCamera> cameras = tevra::listCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].serial, "CF-G");
    EXPECT_EQ(cameras[0].transport, "GigE");
    EXPECT_EQ(cameras[1].serial, "CF-U");
    EXPECT_EQ(cameras[1].transport, "USB3");

    const auto transports = tevra::listTransports();
    EXPECT_EQ(tevra::transportOf(transports, "CF-G"), "GigE");
    EXPECT_EQ(tevra::transportOf(transports, "CF-U"), "USB3");
    EXPECT_EQ(tevra::transportOf(transports, "CF-X"), "unknown");
}

TEST_F(CameraFactsTest, ARecordOfNoKnownTransportOrNoneAtAllReadsAsUnknown) {
    deviceRecord other{};
    ASSERT_TRUE(camtest::simDeviceRecord("CF-G", other));
    other.transportType = 2;  // neither GigE nor USB3
    camtest::setRawDeviceList(2, {&other, nullptr});
    const std::vector<tevra::ListedCamera> cameras = tevra::listCameras();
    ASSERT_EQ(cameras.size(), 2u);
    for (const tevra::ListedCamera& camera : cameras) {
        EXPECT_EQ(camera.serial, "");
        EXPECT_EQ(camera.transport, "unknown");
    }
    EXPECT_TRUE(tevra::listTransports().empty());
    // Found by its serial all the same, it shows no transport.
    EXPECT_EQ(tevra::readCameraFormats("CF-G").transport, "unknown");
    camtest::clearRawDeviceList();
}

TEST_F(CameraFactsTest, ReadsTheFormatHeldAndThoseOfferedInTheCamerasOrder) {
    const tevra::CameraFormats gige = tevra::readCameraFormats("CF-G");
    ASSERT_EQ(gige.status, 0);
    EXPECT_EQ(gige.transport, "GigE");
    EXPECT_EQ(gige.current, kBayerRG8);
    EXPECT_EQ(gige.offered, (std::vector<unsigned>{kBayerRG8, kMono8}));

    const tevra::CameraFormats usb3 = tevra::readCameraFormats("CF-U");
    ASSERT_EQ(usb3.status, 0);
    EXPECT_EQ(usb3.transport, "USB3");
    EXPECT_EQ(usb3.current, kMono8);
    EXPECT_EQ(usb3.offered, (std::vector<unsigned>{kMono8, kRgb8}));
}

TEST_F(CameraFactsTest, AnUnlistedOrBusyCameraGivesAStatusAndNoFormats) {
    const tevra::CameraFormats missing = tevra::readCameraFormats("CF-X");
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.transport, "unknown");
    EXPECT_TRUE(missing.offered.empty());

    // Opened by the interface: the exclusive open of the facts is refused.
    const std::shared_ptr<TevraCamera> camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open("CF-G"), TevraCamera::OK);
    const tevra::CameraFormats busy = tevra::readCameraFormats("CF-G");
    EXPECT_NE(busy.status, 0);
    EXPECT_EQ(busy.transport, "GigE");
    EXPECT_TRUE(busy.offered.empty());
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

}  // namespace
