// tevracamsrc and the camera's frame information on simulated cameras: the
// device time in a reference-timestamp meta on every buffer, PTS and DTS by
// timestamp-mode, and a gap in the frame ids marked DISCONT and told in an
// element message with the count.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "GstFixture.h"
#include "GstSource.h"

namespace tevratest {
namespace {

using FrameInfoTest = GstTest;

GstCaps* deviceTimestampCaps() { return gst_caps_from_string("timestamp/x-tevracam-device"); }

// The device time the buffer's meta carries; false without one.
bool deviceTimeOf(GstBuffer* buffer, GstClockTime& time) {
    GstCaps* reference = deviceTimestampCaps();
    const GstReferenceTimestampMeta* meta = gst_buffer_get_reference_timestamp_meta(buffer, reference);
    gst_caps_unref(reference);
    if (meta == nullptr) return false;
    time = meta->timestamp;
    return true;
}

TEST_F(FrameInfoTest, EveryBufferCarriesTheDeviceTimeAndHostModeLeavesDtsUnset) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:100:Mono8:stamp"), 1);
    Source source("serial=S1");
    source.play();
    GstClockTime lastDevice = 0;
    for (int i = 0; i < 10; ++i) {
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        GstClockTime device = 0;
        ASSERT_TRUE(deviceTimeOf(buffer, device)) << "buffer " << i;
        if (i > 0) {
            EXPECT_GT(device, lastDevice) << "buffer " << i;
        }
        lastDevice = device;
        EXPECT_FALSE(GST_BUFFER_DTS_IS_VALID(buffer));
        EXPECT_TRUE(GST_BUFFER_PTS_IS_VALID(buffer));
        gst_buffer_unref(buffer);
    }
}

// In device mode the buffers are spaced as the camera's clock spaced the
// frames, from the first frame's arrival on.
TEST_F(FrameInfoTest, DeviceModePtsFollowsTheCamerasClock) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:100:Mono8:stamp"), 1);
    Source source("serial=S1 timestamp-mode=device");
    source.play();
    GstClockTime firstPts = 0;
    GstClockTime firstDevice = 0;
    for (int i = 0; i < 10; ++i) {
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        GstClockTime device = 0;
        ASSERT_TRUE(deviceTimeOf(buffer, device));
        ASSERT_TRUE(GST_BUFFER_PTS_IS_VALID(buffer));
        EXPECT_EQ(GST_BUFFER_DTS(buffer), GST_BUFFER_PTS(buffer));
        if (i == 0) {
            firstPts = GST_BUFFER_PTS(buffer);
            firstDevice = device;
        } else {
            EXPECT_FALSE(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) << "buffer " << i;
            EXPECT_EQ(GST_BUFFER_PTS(buffer) - firstPts, device - firstDevice) << "buffer " << i;
        }
        gst_buffer_unref(buffer);
    }
    gint mode = -1;
    g_object_get(source.element(), "timestamp-mode", &mode, nullptr);
    EXPECT_EQ(mode, 1);
}

// A software-triggered camera gives frames 1 and 2, then one that carries id
// 6 (injected, as after three frames lost on the way): that buffer is
// DISCONT and a message says 3 are lost between 2 and 6.
TEST_F(FrameInfoTest, AGapInTheIdsIsDiscontAndToldWithTheCount) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8"), 1);
    Source source("serial=S1 trigger=software");
    GstBus* bus = gst_bus_new();
    gst_element_set_bus(source.element(), bus);
    source.play();
    auto triggerAndPull = [&source] {
        gboolean fired = FALSE;
        g_signal_emit_by_name(source.element(), "software-trigger", &fired);
        EXPECT_TRUE(fired);
        return source.pull();
    };
    std::vector<std::uint64_t> ids;
    std::vector<bool> disconts;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            camtest::RawFrame frame;
            frame.width = 64;
            frame.height = 48;
            frame.frameNumber = 6;
            ASSERT_EQ(camtest::injectFrame("S1", frame), CAM_OK);
        }
        GstBuffer* buffer = triggerAndPull();
        ASSERT_NE(buffer, nullptr);
        ids.push_back(GST_BUFFER_OFFSET(buffer));
        disconts.push_back(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT));
        gst_buffer_unref(buffer);
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 6}));
    EXPECT_EQ(disconts, (std::vector<bool>{true, false, true}));

    std::vector<std::string> told;
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (gst_structure_has_name(structure, "tevracamsrc-frames-lost")) {
            guint64 lost = 0;
            guint64 id = 0;
            guint64 previous = 0;
            EXPECT_TRUE(gst_structure_get_uint64(structure, "lost", &lost));
            EXPECT_TRUE(gst_structure_get_uint64(structure, "frame-id", &id));
            EXPECT_TRUE(gst_structure_get_uint64(structure, "previous-frame-id", &previous));
            told.push_back(std::to_string(lost) + " lost between " + std::to_string(previous) + " and " +
                           std::to_string(id));
        }
        gst_message_unref(message);
    }
    EXPECT_EQ(told, std::vector<std::string>{"3 lost between 2 and 6"});
    gst_element_set_bus(source.element(), nullptr);
    gst_object_unref(bus);
}

}  // namespace
}  // namespace tevratest
