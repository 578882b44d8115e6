// tevracamsrc on a zoo camera (a real camera's own description and seed)
// served by tevra-camsim on 127.0.0.1, through the Aravis provider: buffer
// offsets are the camera's frame ids, rising by one without loss; with loss
// injected and resends refused, the gaps in the offsets are the frames the
// simulator dropped (it lists them) and those the element's queue dropped
// (it counts them), each gap DISCONT and told with its count. The binary moves itself into a loopback-only network
// namespace first (TransportMain.cpp) and skips every test where it cannot.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "GstFixture.h"
#include "GstSource.h"
#include "TestNetwork.h"

namespace tevratest {
namespace {

constexpr const char* kCamera = "Basler-acA1300-60gm";  // 30 frames/s by its seed
constexpr const char* kSerial = "ZOOGST";

std::string cameraFile(const char* extension) { return std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + kCamera + extension; }

struct Pulled {
    std::vector<std::uint64_t> ids;
    std::vector<bool> disconts;
    std::vector<GstClockTime> deviceTimes;  // 0 for a buffer without the meta
    std::uint64_t lostTold = 0;             // the sum of the frames-lost messages about the buffers pulled
    // Frames the element's queue dropped (a burst after a late frame), by its
    // counter once the test has pulled. The element runs ahead of the test's
    // pulls, so this may include drops after the last buffer pulled: an upper
    // bound of the gaps they made among the buffers pulled.
    std::uint64_t droppedHere = 0;
};

class CamsimSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(TEVRA_CAMSIM_PROGRAM, X_OK) != 0) GTEST_SKIP() << TEVRA_CAMSIM_PROGRAM << " is not built";
        // The real transport to the simulator, never the simulated cameras.
        tevratest::chooseProvider(tevratest::Provider::Aravis);
        loadPlugin();
        char pattern[] = "/tmp/tevra-gst-camsim-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        camera.kill();
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

    void startCamera(const std::vector<std::string>& options) {
        std::ifstream in(cameraFile(".seed"));
        std::ostringstream seed;
        seed << in.rdbuf() << "\nWidth=320\nHeight=240\n";
        ASSERT_TRUE(in) << "cannot read " << cameraFile(".seed");
        const auto seedPath = directory / "camera.seed";
        std::ofstream(seedPath) << seed.str();
        std::vector<std::string> all{"--serial", kSerial, "--seed", seedPath.string()};
        all.insert(all.end(), options.begin(), options.end());
        ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, "127.0.0.1", cameraFile(".xml"), all)) << camera.error();
    }

    Pulled pull(unsigned count) {
        Pulled pulled;
        Source source(std::string("serial=") + kSerial + " timestamp-mode=device");
        GstBus* bus = gst_bus_new();
        gst_element_set_bus(source.element(), bus);
        source.play();
        GstCaps* reference = gst_caps_from_string("timestamp/x-tevracam-device");
        for (unsigned i = 0; i < count; ++i) {
            GstBuffer* buffer = source.pull();
            if (buffer == nullptr) break;
            pulled.ids.push_back(GST_BUFFER_OFFSET(buffer));
            pulled.disconts.push_back(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT));
            const GstReferenceTimestampMeta* meta = gst_buffer_get_reference_timestamp_meta(buffer, reference);
            pulled.deviceTimes.push_back(meta != nullptr ? meta->timestamp : 0);
            gst_buffer_unref(buffer);
        }
        gst_caps_unref(reference);
        pulled.droppedHere = source.counter("dropped");
        while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
            const GstStructure* structure = gst_message_get_structure(message);
            // Only about the buffers pulled: the element may have made more.
            guint64 lost = 0, frameId = 0;
            if (gst_structure_has_name(structure, "tevracamsrc-frames-lost") &&
                gst_structure_get_uint64(structure, "lost", &lost) &&
                gst_structure_get_uint64(structure, "frame-id", &frameId) && !pulled.ids.empty() &&
                frameId > pulled.ids.front() && frameId <= pulled.ids.back()) {
                pulled.lostTold += lost;
            }
            gst_message_unref(message);
        }
        gst_element_set_bus(source.element(), nullptr);
        gst_object_unref(bus);
        return pulled;
    }

    std::filesystem::path directory;
    tevratest::CamsimProcess camera;
};

TEST_F(CamsimSourceTest, OffsetsAreTheFrameIdsRisingByOneAndDeviceTimesRise) {
    startCamera({});
    const Pulled pulled = pull(40);
    ASSERT_EQ(pulled.ids.size(), 40u);
    // By one, but where the element's queue dropped a frame (a loaded
    // machine that did not pull in time): that gap is counted and DISCONT.
    std::uint64_t missing = 0;
    for (std::size_t i = 1; i < pulled.ids.size(); ++i) {
        ASSERT_GT(pulled.ids[i], pulled.ids[i - 1]);
        const std::uint64_t gap = pulled.ids[i] - pulled.ids[i - 1] - 1;
        missing += gap;
        EXPECT_EQ(pulled.disconts[i], gap != 0) << "buffer " << i;
        EXPECT_GT(pulled.deviceTimes[i], pulled.deviceTimes[i - 1]) << "buffer " << i;
    }
    EXPECT_TRUE(pulled.disconts[0]);
    EXPECT_LE(missing, pulled.droppedHere);
    EXPECT_EQ(pulled.lostTold, missing);
}

TEST_F(CamsimSourceTest, UnderLossWithoutResendTheOffsetGapsAreTheFramesTheSimulatorDropped) {
    const auto droppedPath = directory / "dropped";
    startCamera({"--loss", "0.05", "--loss-seed", "3", "--no-resend", "--dropped-frames", droppedPath.string()});
    const Pulled pulled = pull(40);
    ASSERT_EQ(pulled.ids.size(), 40u);
    std::set<std::uint64_t> missing;
    for (std::size_t i = 1; i < pulled.ids.size(); ++i) {
        ASSERT_GT(pulled.ids[i], pulled.ids[i - 1]);
        const bool gap = pulled.ids[i] != pulled.ids[i - 1] + 1;
        EXPECT_EQ(pulled.disconts[i], gap) << "offset " << pulled.ids[i];
        for (std::uint64_t id = pulled.ids[i - 1] + 1; id < pulled.ids[i]; ++id) missing.insert(id);
    }
    // The simulator lists a frame right after sending it.
    std::set<std::uint64_t> dropped;
    std::ifstream list(droppedPath);
    for (std::uint64_t id = 0; list >> id;) {
        if (id > pulled.ids.front() && id < pulled.ids.back()) dropped.insert(id);
    }
    EXPECT_FALSE(dropped.empty()) << "the loss injection took no frame: the test proves nothing";
    // Every frame the simulator dropped is a gap; so is every frame that the
    // element's own queue dropped (counted, not listed by id), and nothing else.
    for (const std::uint64_t id : dropped) EXPECT_EQ(missing.count(id), 1u) << "frame " << id;
    EXPECT_LE(missing.size(), dropped.size() + pulled.droppedHere);
    EXPECT_EQ(pulled.lostTold, missing.size());
}

}  // namespace
}  // namespace tevratest
