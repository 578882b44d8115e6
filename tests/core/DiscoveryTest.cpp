#include <gtest/gtest.h>

#include <cstring>

#include "CameraFixture.h"

using tevralog::Level;

TEST_F(CameraTest, NoCameraMeansNoDeviceAndOneDebugLine) {
    camtest::setSimCameras("");
    std::vector<std::string> serials{"kept"};
    EXPECT_EQ(camera->enumerateDevices(serials), TevraCamera::NO_DEVICE);
    EXPECT_EQ(serials, std::vector<std::string>{"kept"});
    EXPECT_EQ(log->messages(Level::Debug), std::vector<std::string>{"Find no device!\r\n"});

    log->clear();
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::NO_DEVICE);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(CameraTest, RefusedDiscoveryIsNoDeviceNotTheLibraryCode) {
    camtest::failNext("MV_CC_EnumDevices", 1, CAM_E_RESOURCE);
    camtest::failNext("MV_CC_EnumDevicesUntil", 1, CAM_E_RESOURCE);  // open's discovery
    std::vector<std::string> serials;
    EXPECT_EQ(camera->enumerateDevices(serials), TevraCamera::NO_DEVICE);
    EXPECT_EQ(log->messages(Level::Debug), std::vector<std::string>{"Find no device!\r\n"});
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::NO_DEVICE);
}

TEST_F(CameraTest, EveryCallAppendsInListingOrder) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_EQ(serials, (std::vector<std::string>{GIGE_SERIAL, USB3_SERIAL, GIGE_SERIAL, USB3_SERIAL}));
    auto debug = log->messages(Level::Debug);
    ASSERT_EQ(debug.size(), 6u);
    EXPECT_EQ(debug[0], "Find 2 devices!\r\n");
    EXPECT_EQ(debug[1], std::string("<device 0> : ") + GIGE_SERIAL + "\n");
    EXPECT_EQ(debug[2], std::string("<device 1> : ") + USB3_SERIAL + "\n");
    EXPECT_TRUE(log->messages(Level::Error).empty());
}

TEST_F(CameraTest, DiscoveryLeavesAnOpenCameraAsItWas) {
    openAndGrab();
    std::vector<std::string> serials;
    camtest::setSimCameras("");  // the open camera stays usable even when the list changes
    EXPECT_EQ(camera->enumerateDevices(serials), TevraCamera::NO_DEVICE);
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(camera->getSerialNumber(), GIGE_SERIAL);
    EXPECT_EQ(camtest::counters().devicesOpen, 1u);
}

namespace {

deviceRecord recordWithSerial(std::uint32_t transport, const std::string& bytes) {
    deviceRecord record{};
    record.transportType = transport;
    auto* target = transport == CAM_TRANSPORT_USB3 ? record.usb3.serialNumber : record.gige.serialNumber;
    std::size_t size =
        transport == CAM_TRANSPORT_USB3 ? sizeof record.usb3.serialNumber : sizeof record.gige.serialNumber;
    std::memcpy(target, bytes.data(), std::min(bytes.size(), size));
    return record;
}

}  // namespace

// Malformed lists from the camera library are read within bounds.
TEST_F(CameraTest, MalformedDeviceListsAreReadWithinBounds) {
    const std::string gigeFull(16, 'G');  // fills the array: no NUL
    const std::string usbFull(64, 'U');
    deviceRecord gige = recordWithSerial(CAM_TRANSPORT_GIGE, gigeFull);
    deviceRecord usb = recordWithSerial(CAM_TRANSPORT_USB3, usbFull);
    deviceRecord odd = recordWithSerial(CAM_TRANSPORT_GIGE,
                                        "\xff\x01\x7f"
                                        "A");
    deviceRecord otherType = recordWithSerial(2, "NEVER");

    struct Case {
        const char* name;
        std::uint32_t count;
        std::vector<const deviceRecord*> records;
        std::vector<std::string> expected;
    };
    std::vector<const deviceRecord*> full(CAM_MAX_DEVICES, &odd);
    const Case cases[] = {
        {"serial arrays without NUL", 2, {&gige, &usb}, {gigeFull, usbFull}},
        {"odd serial bytes",
         1,
         {&odd},
         {"\xff\x01\x7f"
          "A"}},
        {"null record and other type", 3, {nullptr, &otherType, &gige}, {"", "", gigeFull}},
        {"count above the list's slots", 100000, full,
         std::vector<std::string>(CAM_MAX_DEVICES,
                                  "\xff\x01\x7f"
                                  "A")},
    };
    for (const auto& c : cases) {
        camtest::setRawDeviceList(c.count, c.records);
        std::vector<std::string> serials;
        EXPECT_EQ(camera->enumerateDevices(serials), TevraCamera::OK) << c.name;
        EXPECT_EQ(serials, c.expected) << c.name;
        // open never matches a null record and never reads past an array
        EXPECT_EQ(camera->open("NEVER"), TevraCamera::NOT_FOUND) << c.name;
    }
}
