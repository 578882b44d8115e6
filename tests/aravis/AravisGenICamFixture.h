#pragma once

// The fixture of the GenICam file tests: Aravis's GigE Vision simulator on
// 127.0.0.1 described by a chosen GenICam file (Aravis's own when none is
// given), 320x240 frames of the simulated cameras' pattern, and a camera
// object. The simulator acts on its registers alone (arvfakecamera.h), whatever
// names the file gives them, so a test reads a register to see which entry the
// host's setting reached the camera as. Every test is skipped unless main got
// the process into a loopback-only network namespace (AravisGigEMain.cpp).

#include <gtest/gtest.h>

#include <arv.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AravisGigEFixture.h"
#include "AravisTestSupport.h"
#include "GigESimulator.h"
#include "LogCapture.h"
#include "LoopbackNamespace.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"
#include "tevralog/TevraLog.h"

namespace tevratest {

constexpr unsigned kGenICamWidth = 320;
constexpr unsigned kGenICamHeight = 240;
// Free-running rate, and how often the simulator looks for a software trigger.
constexpr double kGenICamFramesPerSecond = 200;

// Statuses as the camera object reports them: sign-extended library codes.
constexpr Status kValueNotAllowed = CAM_E_VALUE_NOT_ALLOWED;
constexpr Status kUnknownFeature = CAM_E_UNKNOWN_FEATURE;

inline std::string dataFile(const char* name) { return std::string(TEVRA_GENICAM_DATA_DIR) + "/" + name; }

// Aravis's GigE Vision simulator with the given description.
class DescribedSimulator {
public:
    // `genicamFile` empty: the description Aravis ships with its simulator.
    bool start(const std::string& genicamFile) {
        if (!simulator.start(kGenICamWidth, kGenICamHeight, kGenICamFramesPerSecond,
                             genicamFile.empty() ? nullptr : genicamFile.c_str())) {
            return false;
        }
        // In trigger mode the simulator wakes at this rate to look for a
        // software trigger (25 Hz unless told).
        arv_fake_camera_set_trigger_frequency(camera(), kGenICamFramesPerSecond);
        return true;
    }

    ArvFakeCamera* camera() const { return simulator.camera(); }

    std::uint32_t reg(std::uint32_t address) const {
        std::uint32_t value = 0;
        EXPECT_TRUE(arv_fake_camera_read_register(camera(), address, &value)) << std::hex << address;
        return value;
    }

    void setRegister(std::uint32_t address, std::uint32_t value) {
        EXPECT_TRUE(arv_fake_camera_write_register(camera(), address, value)) << std::hex << address;
    }

    // A 4-byte big-endian FloatReg of the description.
    float floatRegister(std::uint32_t address) const {
        const std::uint32_t bits = reg(address);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    tevratest::GigESimulator simulator;
};

// A test on the simulator described by genicamFile() (empty: Aravis's own).
class GenICamFileTest : public ::testing::Test {
protected:
    virtual std::string genicamFile() const = 0;

    void SetUp() override {
        if (!tevratest::namespaceProblem().empty()) {
            GTEST_SKIP() << tevratest::namespaceProblem();
        }
        // Discovery only where loopback is all there is.
        ASSERT_EQ(tevratest::networkInterfaces(), "lo");
        camtest::reset();
        ASSERT_TRUE(simulator.start(genicamFile())) << "the simulator did not start with '" << genicamFile() << "'";
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        if (handle != nullptr) {
            EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
        }
        camera.reset();  // before the simulator it talks to
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.buffersLent, 0u);
    }

    void openCamera() { ASSERT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OK); }

    // The camera through the MV_CC_ functions, for what the camera object does
    // not show (enumeration reads, float ranges). Destroyed by TearDown.
    void openHandle() {
        const auto records = tevratest::listed();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
        ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    }

    struct SourceCase {
        const char* label;
        int selector;        // of setTriggerSource
        Status status;       // its answer
        std::uint32_t held;  // the simulator's trigger source register afterwards
    };
    // setTriggerSource case by case, in order, through the camera object.
    void expectTriggerSources(std::initializer_list<SourceCase> cases) {
        for (const SourceCase& c : cases) {
            EXPECT_EQ(camera->setTriggerSource(c.selector), c.status) << c.label;
            EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE), c.held) << c.label;
        }
    }

    struct Held {
        std::uint32_t registerValue;  // what the camera's register holds
        unsigned value;               // what MV_CC_GetEnumValue gives for it
    };
    // Puts each register value into the register at `address`, on the
    // camera's side, and reads the enumeration back through the handle.
    void expectReadsAs(const char* feature, std::uint32_t address, std::initializer_list<Held> cases) {
        for (const Held& c : cases) {
            simulator.setRegister(address, c.registerValue);
            unsigned value = 99;
            EXPECT_EQ(MV_CC_GetEnumValue(handle, feature, &value), CAM_OK) << feature << " " << c.registerValue;
            EXPECT_EQ(value, c.value) << feature << " " << c.registerValue;
        }
    }

    struct Range {
        const char* feature;
        float minimum;
        float maximum;
    };
    // The range MV_CC_GetFloatValue gives for each feature, on the handle.
    void expectRanges(std::initializer_list<Range> ranges) {
        for (const Range& expected : ranges) {
            floatValue range{};
            ASSERT_EQ(MV_CC_GetFloatValue(handle, expected.feature, &range), CAM_OK) << expected.feature;
            EXPECT_FLOAT_EQ(range.minimum, expected.minimum) << expected.feature;
            EXPECT_FLOAT_EQ(range.maximum, expected.maximum) << expected.feature;
        }
    }

    // Fires `count` software triggers, each of which must bring a frame of the
    // pattern in `pixelFormat`.
    void expectTriggeredFrames(int count, std::uint32_t pixelFormat) {
        const cv::Mat expected = tevratest::expectedImage(pixelFormat, kGenICamWidth, kGenICamHeight);
        for (int i = 0; i < count; ++i) {
            cv::Mat image;
            ASSERT_EQ(camera->triggerGrabImage(image), TevraCamera::OK) << "trigger " << i;
            ASSERT_EQ(image.type(), expected.type()) << "trigger " << i;
            ASSERT_EQ(image.size(), expected.size()) << "trigger " << i;
            EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << "trigger " << i;
        }
    }

    DescribedSimulator simulator;  // declared first: outlives the camera
    std::shared_ptr<TevraCamera> camera;
    void* handle = nullptr;
};

}  // namespace tevratest
