// Aravis's GigE Vision simulator serving broken descriptions: our own
// tevra-gige-sim.xml with one fault written in. Aravis would follow a cycle
// of links for ever, and a 50 000-link chain for minutes, once a feature is
// read; the host must refuse each file at open, say that the description is
// broken and which feature, and leave the camera free. A command without a
// register must be refused, not reported done.

#include <gtest/gtest.h>

#include <string>

#include "AravisGenICamFixture.h"
#include "BrokenDescriptions.h"
#include "TevraCameraExtensions.h"

namespace tevratest {
namespace {

using tevratest::BrokenDescription;
using tevratest::TemporaryDescription;

class BrokenDescriptionTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        if (setUpFailed()) return;
        camtest::reset();
        sound = tevratest::readTextFile(dataFile("tevra-gige-sim.xml"));
        ASSERT_FALSE(sound.empty());
    }

    void TearDown() override {
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.buffersLent, 0u);
    }

    std::string sound;
};

TEST_F(BrokenDescriptionTest, OpenRefusesTheFileNamingTheFeatureAndLeavesTheCameraFree) {
    for (const BrokenDescription& c : tevratest::brokenDescriptions(sound)) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.xml.empty()) << "tevra-gige-sim.xml no longer has the spot to break";
        TemporaryDescription file(c.xml);
        ASSERT_FALSE(file.path().empty());
        DescribedSimulator simulator;
        ASSERT_TRUE(simulator.start(file.path()));
        auto camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
        LogCapture log;
        EXPECT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OPEN_FAILED);
        EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::BrokenDescription);
        const auto lines = log.linesWith("has a broken description");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
        // Released: the control Aravis took to read the file is given back.
        EXPECT_EQ(arv_fake_camera_get_control_channel_privilege(simulator.camera()), 0u);
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

// A camera whose URL announces a description of a terabyte: Aravis would
// allocate that much to download it and abort the host when it cannot.
TEST_F(BrokenDescriptionTest, AnnouncedSizeBeyondAnyDescriptionIsRefusedBeforeTheDownload) {
    DescribedSimulator simulator;
    ASSERT_TRUE(simulator.start(dataFile("tevra-gige-sim.xml")));
    constexpr guint32 kFirstUrl = 0x0200;
    char url[512] = {};
    ASSERT_TRUE(arv_fake_camera_read_memory(simulator.camera(), kFirstUrl, sizeof url - 1, url));
    std::string text(url);
    const auto length = text.rfind(';');
    ASSERT_NE(length, std::string::npos) << text;
    text = text.substr(0, length + 1) + "10000000000";  // hexadecimal: 1 TiB
    ASSERT_TRUE(arv_fake_camera_write_memory(simulator.camera(), kFirstUrl, text.size() + 1, text.c_str()));
    auto camera = TevraCamera::createInstance(HaiKang);
    LogCapture log;
    EXPECT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::BrokenDescription);
    const auto lines = log.linesWith("announces 1099511627776 bytes");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(arv_fake_camera_get_control_channel_privilege(simulator.camera()), 0u);
}

// The sound file opens; the cause of the last failed open then reads None.
TEST_F(BrokenDescriptionTest, TheSoundFileOpens) {
    DescribedSimulator simulator;
    ASSERT_TRUE(simulator.start(dataFile("tevra-gige-sim.xml")));
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OK);
    EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::None);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

// TriggerSoftware without its pValue, write-only as cameras' files impose
// on commands: Aravis would execute it as a success that writes nothing, and
// the host would wait for a frame that never comes.
TEST_F(BrokenDescriptionTest, CommandWithoutRegisterIsRefused) {
    const std::string commandWithoutRegister = tevratest::replacedOnce(
        sound, "<pValue>TriggerSoftwareRegister</pValue>", "<ImposedAccessMode>WO</ImposedAccessMode>");
    ASSERT_FALSE(commandWithoutRegister.empty());
    TemporaryDescription file(commandWithoutRegister);
    ASSERT_FALSE(file.path().empty());
    DescribedSimulator simulator;
    ASSERT_TRUE(simulator.start(file.path()));
    const auto records = tevratest::listed();
    ASSERT_EQ(records.size(), 1u);
    void* handle = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    LogCapture log;
    EXPECT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_E_NOT_SUPPORTED);
    EXPECT_EQ(log.linesWith("command TriggerSoftware has no register").size(), 1u);
    EXPECT_EQ(MV_CC_SetCommandValue(handle, "AcquisitionStop"), CAM_OK);  // one with a register still runs
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
    EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
}

}  // namespace
}  // namespace tevratest
