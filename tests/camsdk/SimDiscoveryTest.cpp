// Discovery records, handles, exclusive open and the session state table.

#include <functional>

#include "SimFixture.h"

namespace tevratest {
namespace {

using SimDiscovery = SimTest;

std::string text(const std::uint8_t* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

TEST_F(SimDiscovery, RecordsDescribeTheCameras) {
    const auto records = listed();
    ASSERT_EQ(records.size(), 2u);

    const auto& gige = records[0];
    EXPECT_EQ(gige.transportType, CAM_TRANSPORT_GIGE);
    EXPECT_EQ(gige.provider, 1u);  // the sim provider
    EXPECT_NE(gige.deviceKey, 0u);
    const std::uint8_t serial[CAM_GIGE_SERIAL_SIZE] = {'G', '1'};  // NUL-padded
    EXPECT_EQ(std::memcmp(gige.gige.serialNumber, serial, sizeof serial), 0);
    EXPECT_EQ(text(gige.gige.vendorName, CAM_NAME_SIZE), "Tevra");
    EXPECT_EQ(text(gige.gige.modelName, CAM_NAME_SIZE), "SimCam GigE");

    const auto& usb3 = records[1];
    EXPECT_EQ(usb3.transportType, CAM_TRANSPORT_USB3);
    EXPECT_EQ(text(usb3.usb3.serialNumber, CAM_USB3_SERIAL_SIZE), "U1");
    EXPECT_EQ(text(usb3.usb3.modelName, CAM_NAME_SIZE), "SimCam USB3");
    EXPECT_NE(usb3.deviceKey, gige.deviceKey);

    deviceRecord copy{};
    ASSERT_TRUE(camtest::simDeviceRecord("U1", copy));
    EXPECT_EQ(std::memcmp(&copy, &usb3, sizeof copy), 0);
    EXPECT_FALSE(camtest::simDeviceRecord("nope", copy));
}

TEST_F(SimDiscovery, FullLengthSerialHasNoNul) {
    camtest::setSimCameras("gige:ABCDEFGHIJKLMNOP");
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::memcmp(records[0].gige.serialNumber, "ABCDEFGHIJKLMNOP", CAM_GIGE_SERIAL_SIZE), 0);
}

TEST_F(SimDiscovery, MaskSelectsTransports) {
    EXPECT_EQ(listedSerials(CAM_TRANSPORT_GIGE), (std::vector<std::string>{"G1"}));
    EXPECT_EQ(listedSerials(CAM_TRANSPORT_USB3), (std::vector<std::string>{"U1"}));
    EXPECT_EQ(listedSerials(kAllTransports), (std::vector<std::string>{"G1", "U1"}));
    EXPECT_TRUE(listedSerials(0).empty());
    EXPECT_TRUE(listedSerials(0x2).empty());
}

TEST_F(SimDiscovery, RecordsNamingNoCameraAreRefused) {
    const auto gige = listed()[0];
    void* handle = nullptr;

    deviceRecord zeroKey = gige;
    zeroKey.deviceKey = 0;
    EXPECT_EQ(MV_CC_CreateHandle(&handle, &zeroKey), CAM_E_NO_DEVICE);

    // A replaced list is a new set of cameras: an old record names none of them.
    camtest::setSimCameras(kCameras);
    EXPECT_NE(listed()[0].deviceKey, gige.deviceKey);
    EXPECT_EQ(MV_CC_CreateHandle(&handle, &gige), CAM_E_NO_DEVICE);
    EXPECT_EQ(handle, nullptr);
}

// The key names the camera, as a device address would: a record with other
// fields altered still reaches it, so hosts can be tested on odd records.
TEST_F(SimDiscovery, DeviceKeyAloneNamesTheCamera) {
    deviceRecord altered = listed()[0];
    altered.transportType = 2;
    std::memset(altered.gige.serialNumber, 'X', sizeof altered.gige.serialNumber);
    void* handle = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&handle, &altered), CAM_OK);
    handles.push_back(handle);
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(create("G1"), CAM_ACCESS_EXCLUSIVE, 0), CAM_E_ACCESS_DENIED);
}

TEST_F(SimDiscovery, OpenIsExclusive) {
    void* first = create("G1");
    void* second = create("G1");
    EXPECT_EQ(MV_CC_OpenDevice(first, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(second, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_ACCESS_DENIED);
    EXPECT_EQ(MV_CC_OpenDevice(create("U1"), CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);  // another camera
    EXPECT_EQ(MV_CC_CloseDevice(first), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(second, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);

    destroy(second);  // destroying without closing releases the camera
    EXPECT_EQ(MV_CC_OpenDevice(first, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(create("G1"), 2, 0), CAM_E_PARAMETER);  // only exclusive access
}

// Each operation in each state of a session, with its exact status.
TEST_F(SimDiscovery, StateTable) {
    enum State { Created, Opened, Grabbing };
    struct Op {
        const char* name;
        std::function<int(void*)> call;
        int created, opened, grabbing;
    };
    const Op ops[] = {
        {"open", [](void* h) { return MV_CC_OpenDevice(h, CAM_ACCESS_EXCLUSIVE, 0); }, CAM_OK, CAM_E_CALL_ORDER,
         CAM_E_CALL_ORDER},
        {"close", MV_CC_CloseDevice, CAM_E_CALL_ORDER, CAM_OK, CAM_OK},
        {"start", MV_CC_StartGrabbing, CAM_E_CALL_ORDER, CAM_OK, CAM_E_CALL_ORDER},
        {"stop", MV_CC_StopGrabbing, CAM_E_CALL_ORDER, CAM_E_CALL_ORDER, CAM_OK},
        {"get",
         [](void* h) {
             frameOut f{};
             return MV_CC_GetImageBuffer(h, &f, 0);
         },
         CAM_E_CALL_ORDER, CAM_E_CALL_ORDER, CAM_OK},
        {"free unknown",
         [](void* h) {
             frameOut f{};
             f.bufferId = 12345;
             return MV_CC_FreeImageBuffer(h, &f);
         },
         CAM_E_CALL_ORDER, CAM_E_CALL_ORDER, CAM_E_PARAMETER},
        {"set TriggerMode", [](void* h) { return MV_CC_SetEnumValue(h, "TriggerMode", 1); }, CAM_E_CALL_ORDER, CAM_OK,
         CAM_OK},
        {"set PixelFormat", [](void* h) { return MV_CC_SetEnumValue(h, "PixelFormat", CAM_PIXEL_RGB8); },
         CAM_E_CALL_ORDER, CAM_OK, CAM_E_NOT_WRITABLE},
        {"set GevSCPSPacketSize", [](void* h) { return MV_CC_SetIntValueEx(h, "GevSCPSPacketSize", 9000); },
         CAM_E_CALL_ORDER, CAM_OK, CAM_E_NOT_WRITABLE},
        {"get ExposureTime",
         [](void* h) {
             floatValue v{};
             return MV_CC_GetFloatValue(h, "ExposureTime", &v);
         },
         CAM_E_CALL_ORDER, CAM_OK, CAM_OK},
        {"TriggerSoftware", [](void* h) { return MV_CC_SetCommandValue(h, "TriggerSoftware"); }, CAM_E_CALL_ORDER,
         CAM_OK, CAM_OK},
        {"optimal packet size", MV_CC_GetOptimalPacketSize, CAM_E_CALL_ORDER, 1500, 1500},
    };
    for (const auto& op : ops) {
        for (State state : {Created, Opened, Grabbing}) {
            SCOPED_TRACE(std::string(op.name) + " in state " + std::to_string(state));
            camtest::setSimCameras(kCameras);  // fresh settings for every case
            void* handle = state == Created ? create("G1") : state == Opened ? open("G1") : grab("G1");
            const int expected = state == Created ? op.created : state == Opened ? op.opened : op.grabbing;
            EXPECT_EQ(op.call(handle), expected);
            destroy(handle);
        }
    }
}

TEST_F(SimDiscovery, OptimalPacketSize) {
    void* gige = open("G1");
    EXPECT_EQ(MV_CC_GetOptimalPacketSize(open("U1")), CAM_E_NOT_SUPPORTED);
    for (int size : {9000, 576, 0, int{CAM_E_TRANSPORT}}) {  // 0 and below come back as they are
        SCOPED_TRACE(size);
        ASSERT_TRUE(camtest::setOptimalPacketSize("G1", size));
        EXPECT_EQ(MV_CC_GetOptimalPacketSize(gige), size);
    }
    EXPECT_FALSE(camtest::setOptimalPacketSize("U1", 1500));  // USB3 has none
    EXPECT_FALSE(camtest::setOptimalPacketSize("nope", 1500));
    camtest::reset();
    camtest::setSimCameras(kCameras);
    EXPECT_EQ(MV_CC_GetOptimalPacketSize(open("G1")), 1500);
}

TEST_F(SimDiscovery, CountersFollowHandles) {
    void* gige = grab("G1");
    void* usb3 = grab("U1");
    frameOut a{}, b{}, c{};
    ASSERT_EQ(MV_CC_GetImageBuffer(gige, &a, 0), CAM_OK);
    ASSERT_EQ(MV_CC_GetImageBuffer(gige, &b, 0), CAM_OK);
    ASSERT_EQ(MV_CC_GetImageBuffer(usb3, &c, 0), CAM_OK);
    auto now = camtest::counters();
    EXPECT_EQ(now.handlesAlive, 2u);
    EXPECT_EQ(now.devicesOpen, 2u);
    EXPECT_EQ(now.buffersLent, 3u);

    destroy(gige);
    destroy(usb3);
    now = camtest::counters();
    EXPECT_EQ(now.handlesAlive, 0u);
    EXPECT_EQ(now.devicesOpen, 0u);
    EXPECT_EQ(now.buffersLent, 0u);
}

TEST_F(SimDiscovery, SessionKeepsItsCameraAfterTheListIsReplaced) {
    void* handle = grab("G1");
    camtest::setSimCameras("");
    frameOut frame{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(frame.width, 64u);
    EXPECT_EQ(camtest::counters().buffersLent, 1u);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    destroy(handle);
}

}  // namespace
}  // namespace tevratest
