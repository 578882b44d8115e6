// tevracamsrc in a GstHarness on simulated cameras: caps for each format,
// frame content and numbers, timestamps and latency, the software trigger,
// held buffers, the pool, settings reaching the camera.

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "GstFixture.h"
#include "GstSource.h"

namespace tevratest {
namespace {

using SourceTest = GstTest;

std::string contentProblem(GstBuffer* buffer, const GstVideoInfo& info) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return "cannot map";
    std::string problem = frameProblem(map.data, map.size, GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_INFO_WIDTH(&info),
                                       GST_BUFFER_OFFSET(buffer));
    gst_buffer_unmap(buffer, &map);
    return problem;
}

TEST_F(SourceTest, CapsFollowWhatTheCameraDelivers) {
    struct Case {
        std::string formats;      // the camera's, first one current
        const char* pixelFormat;  // the property, "" to leave the camera as it is
        const char* expected;
    };
    const Case cases[] = {
        {"Mono8+RGB8", "", "GRAY8"},                      // the camera's current format
        {"BayerRG8+Mono8", "", "BGR"},                    // the current one, not the first colour one
        {"RGB8", "", "BGR"},                              // blue-green-red after the library's swap
        {"BGR8", "", "BGR"},                              //
        {"YUV422_8", "", "BGR"},                          //
        {"Mono10", "", "GRAY16_LE"},                      // values as sent
        {"Mono12p", "", "GRAY16_LE"},                     // unpacked
        {"Mono16", "", "GRAY16_LE"},                      //
        {"Mono8+RGB8", "rgb8", "BGR"},                    // the two short names
        {"RGB8+Mono8", "mono8", "GRAY8"},                 //
        {"Mono8+Mono16", "Mono16", "GRAY16_LE"},          // any convertible format by its PFNC name
        {"Mono8+BayerGB8", "bayergb8", "BGR"},            // in any letter case
        {"Mono8+YUV422_8_UYVY", "YUV422_8_UYVY", "BGR"},  //
        {"RGB8+Mono12p", "Mono12p", "GRAY16_LE"},         //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formats + " " + c.pixelFormat);
        ASSERT_EQ(camtest::setSimCameras("gige:C1:96x40:100:" + c.formats), 1);
        Source source(std::string("pixel-format=") + c.pixelFormat);
        source.play();
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        const GstVideoInfo info = source.info();
        EXPECT_STREQ(gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info)), c.expected);
        EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), 96);
        EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), 40);
        EXPECT_EQ(gst_buffer_get_size(buffer), GST_VIDEO_INFO_SIZE(&info));
        gst_buffer_unref(buffer);
    }
}

// The caps the element agrees before any frame (its first event with caps),
// null when none came within the wait.
GstCaps* capsBeforeFrames(Source& source) {
    for (;;) {
        GstEvent* event = gst_harness_try_pull_event(source.harness);
        for (int waited = 0; event == nullptr && waited < 1000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            event = gst_harness_try_pull_event(source.harness);
        }
        if (event == nullptr) return nullptr;
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            gst_caps_ref(caps);
            gst_event_unref(event);
            return caps;
        }
        gst_event_unref(event);
    }
}

// A triggered camera sends nothing until its trigger: the caps come from its
// settings (Width, Height, PixelFormat, after `features` and pixel-format),
// and the first frame then has them.
TEST_F(SourceTest, CapsComeFromTheCamerasSettingsBeforeAnyFrame) {
    struct Case {
        const char* formats;
        std::string properties;
        const char* format;
        int width;
        int height;
    };
    const Case cases[] = {
        {"Mono8+RGB8", "", "GRAY8", 96, 40},
        {"RGB8+Mono8", "", "BGR", 96, 40},
        {"Mono8+RGB8", "features=Width=32,Height=16", "GRAY8", 32, 16},
        {"Mono8+RGB8", "features=PixelFormat=RGB8,Width=48", "BGR", 48, 40},
        {"Mono8+Mono16", "pixel-format=Mono16 features=Height=20", "GRAY16_LE", 96, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formats) + " " + c.properties);
        ASSERT_EQ(camtest::setSimCameras(std::string("gige:T1:96x40:100:") + c.formats), 1);
        Source source("trigger=software " + c.properties);
        source.play();
        GstCaps* caps = capsBeforeFrames(source);
        ASSERT_NE(caps, nullptr);
        GstVideoInfo info;
        ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
        gst_caps_unref(caps);
        EXPECT_STREQ(gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info)), c.format);
        EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), c.width);
        EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), c.height);
        EXPECT_EQ(source.counter("frames"), 0u);

        gboolean fired = FALSE;
        g_signal_emit_by_name(source.element(), "software-trigger", &fired);
        ASSERT_TRUE(fired);
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(gst_buffer_get_size(buffer), GST_VIDEO_INFO_SIZE(&info));
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < map.size; ++i) {
            if (map.data[i] != patternByte(GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_INFO_WIDTH(&info), i)) ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
        gst_buffer_unmap(buffer, &map);
        gst_buffer_unref(buffer);
    }
}

TEST_F(SourceTest, FramesCarryTheCamerasContentAndNumbers) {
    for (const char* formats : {"Mono8", "Mono16", "BGR8"}) {
        SCOPED_TRACE(formats);
        ASSERT_EQ(camtest::setSimCameras(std::string("gige:S1:64x48:200:") + formats + ":stamp"), 1);
        Source source("serial=S1");
        source.play();
        GstClockTime lastPts = 0;
        std::uint64_t lastOffset = 0;
        for (int i = 0; i < 20; ++i) {
            GstBuffer* buffer = source.pull();
            ASSERT_NE(buffer, nullptr);
            // OFFSET is the camera's frame number, which the stamp carries too.
            EXPECT_EQ(contentProblem(buffer, source.info()), "") << "buffer " << i;
            EXPECT_GT(GST_BUFFER_OFFSET(buffer), lastOffset);
            EXPECT_EQ(GST_BUFFER_OFFSET_END(buffer), GST_BUFFER_OFFSET(buffer) + 1);
            // DISCONT on the first buffer and after every gap, never elsewhere.
            const bool gap = i == 0 || GST_BUFFER_OFFSET(buffer) != lastOffset + 1;
            EXPECT_EQ(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT), gap) << "buffer " << i;
            ASSERT_TRUE(GST_BUFFER_PTS_IS_VALID(buffer));
            if (i > 0) {
                EXPECT_GT(GST_BUFFER_PTS(buffer), lastPts);
            }
            lastPts = GST_BUFFER_PTS(buffer);
            lastOffset = GST_BUFFER_OFFSET(buffer);
            gst_buffer_unref(buffer);
        }
        EXPECT_GE(source.counter("frames"), 20u);
        EXPECT_EQ(source.counter("incomplete"), 0u);
    }
}

// Rows of 66 bytes are not the 4-byte multiple GStreamer lays GRAY8 out in:
// the frame still reads right through the video frame API.
TEST_F(SourceTest, RowsNotAMultipleOfFourBytesReadRight) {
    for (const char* formats : {"Mono8", "BGR8"}) {
        SCOPED_TRACE(formats);
        ASSERT_EQ(camtest::setSimCameras(std::string("gige:W1:66x10:100:") + formats), 1);
        Source source;
        source.play();
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        const GstVideoInfo info = source.info();
        GstVideoFrame frame;
        ASSERT_TRUE(gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ));
        const auto* data = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const int channels = GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGR ? 3 : 1;
        int wrong = 0;
        for (unsigned y = 0; y < 10; ++y) {
            for (unsigned i = 0; i < 66u * channels; ++i) {
                const std::size_t packed = y * 66u * channels + i;  // the byte's index in a dense frame
                if (data[y * stride + i] != patternByte(GST_VIDEO_INFO_FORMAT(&info), 66, packed)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
}

TEST_F(SourceTest, PtsIsTheRunningTimeAtCapture) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:100:Mono8:stamp"), 1);
    Source source;
    source.play();
    GstBuffer* buffer = source.pull();
    ASSERT_NE(buffer, nullptr);
    GstClock* clock = gst_element_get_clock(source.element());
    ASSERT_NE(clock, nullptr);
    const GstClockTime running = gst_clock_get_time(clock) - gst_element_get_base_time(source.element());
    gst_object_unref(clock);
    // Captured before it was pulled, and not before the pipeline ran.
    EXPECT_LE(GST_BUFFER_PTS(buffer), running);
    EXPECT_GE(GST_BUFFER_PTS(buffer), 0u);
    gst_buffer_unref(buffer);
}

TEST_F(SourceTest, LatencyIsOneFramePeriodFreeRunningAndUnboundedTriggered) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:25:Mono8"), 1);
    {
        Source source;
        source.play();
        gst_buffer_unref(source.pull());
        GstQuery* query = gst_query_new_latency();
        ASSERT_TRUE(gst_pad_peer_query(source.harness->sinkpad, query));
        gboolean live = FALSE;
        GstClockTime min = 0;
        GstClockTime max = 0;
        gst_query_parse_latency(query, &live, &min, &max);
        gst_query_unref(query);
        EXPECT_TRUE(live);
        // The camera's period is 40 ms; measured from arrivals, so not exact.
        EXPECT_GT(min, 30 * GST_MSECOND);
        EXPECT_LT(min, 50 * GST_MSECOND);
        EXPECT_GE(max, min);
    }
    Source triggered("trigger=software");
    triggered.play();
    GstQuery* query = gst_query_new_latency();
    ASSERT_TRUE(gst_pad_peer_query(triggered.harness->sinkpad, query));
    GstClockTime min = 0;
    GstClockTime max = 0;
    gst_query_parse_latency(query, nullptr, &min, &max);
    gst_query_unref(query);
    EXPECT_EQ(min, 0u);
    EXPECT_EQ(max, GST_CLOCK_TIME_NONE);
}

TEST_F(SourceTest, SoftwareTriggerSignalGivesOneFrameEach) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8:stamp"), 1);
    Source source("trigger=software");
    source.play();
    for (std::uint64_t expected = 1; expected <= 3; ++expected) {
        gboolean fired = FALSE;
        g_signal_emit_by_name(source.element(), "software-trigger", &fired);
        EXPECT_TRUE(fired);
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(GST_BUFFER_OFFSET(buffer), expected);
        EXPECT_EQ(contentProblem(buffer, source.info()), "");
        gst_buffer_unref(buffer);
    }
    // A camera at 0 frames/s would send a frame whenever asked: none came
    // without a trigger.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(gst_harness_buffers_received(source.harness), 3u);
    EXPECT_EQ(source.counter("frames"), 3u);
}

TEST_F(SourceTest, SoftwareTriggerIsRefusedWhenNotSoftwareTriggered) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:100:Mono8"), 1);
    Source source;
    source.play();
    gboolean fired = TRUE;
    g_signal_emit_by_name(source.element(), "software-trigger", &fired);
    EXPECT_FALSE(fired);
}

TEST_F(SourceTest, HeldBuffersAreNeverWrittenAgain) {
    // 0 frames/s: the camera refills its buffers as fast as it can.
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8:stamp"), 1);
    Source source;
    source.play();
    std::vector<GstBuffer*> held;
    for (int i = 0; i < 8; ++i) held.push_back(source.pull());
    const GstVideoInfo info = source.info();
    for (int i = 0; i < 100; ++i) gst_buffer_unref(source.pull());
    std::set<const void*> addresses;
    for (GstBuffer* buffer : held) {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(contentProblem(buffer, info), "") << "frame " << GST_BUFFER_OFFSET(buffer);
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
        addresses.insert(map.data);
        gst_buffer_unmap(buffer, &map);
        gst_buffer_unref(buffer);
    }
    EXPECT_EQ(addresses.size(), held.size());
}

TEST_F(SourceTest, ReleasedImagesAreFilledAgainInPlace) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8:stamp"), 1);
    Source source;
    source.play();
    std::set<const void*> addresses;
    for (int i = 0; i < 200; ++i) {
        GstBuffer* buffer = source.pull();
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(gst_buffer_n_memory(buffer), 1u);
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
        addresses.insert(map.data);
        gst_buffer_unmap(buffer, &map);
        gst_buffer_unref(buffer);
    }
    // A handful of images go round; a copy per frame would need new memory.
    EXPECT_LE(addresses.size(), 16u);
}

TEST_F(SourceTest, SettingsReachTheCamera) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8,gige:S2:64x48:0:Mono8"), 2);
    Source source("serial=S2 exposure=5000 gain=2.5 trigger=line0");
    source.play();
    // The camera is configured before the element leaves READY.
    double exposure = 0;
    double gain = 0;
    double mode = 0;
    double triggerSource = -1;
    ASSERT_TRUE(camtest::simFeatureValue("S2", "ExposureTime", exposure));
    ASSERT_TRUE(camtest::simFeatureValue("S2", "Gain", gain));
    ASSERT_TRUE(camtest::simFeatureValue("S2", "TriggerMode", mode));
    ASSERT_TRUE(camtest::simFeatureValue("S2", "TriggerSource", triggerSource));
    EXPECT_DOUBLE_EQ(exposure, 5000);
    EXPECT_DOUBLE_EQ(gain, 2.5);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(triggerSource, 0);  // Line0
    // A line trigger makes a frame.
    EXPECT_EQ(camtest::fireLineTrigger("S2", 0), CAM_OK);
    GstBuffer* buffer = source.pull();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GST_BUFFER_OFFSET(buffer), 1u);
    gst_buffer_unref(buffer);
}

TEST_F(SourceTest, EveryPropertyIsDocumented) {
    GstElement* element = gst_element_factory_make("tevracamsrc", nullptr);
    ASSERT_NE(element, nullptr);
    guint count = 0;
    GParamSpec** paramSpecs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count);
    std::set<std::string> ours;
    for (guint i = 0; i < count; ++i) {
        if (paramSpecs[i]->owner_type != G_OBJECT_TYPE(element)) continue;
        ours.insert(g_param_spec_get_name(paramSpecs[i]));
        const char* blurb = g_param_spec_get_blurb(paramSpecs[i]);
        EXPECT_GT(std::string(blurb ? blurb : "").size(), 20u) << g_param_spec_get_name(paramSpecs[i]);
    }
    g_free(paramSpecs);
    gst_object_unref(element);
    const std::set<std::string> expected = {"serial",   "pixel-format",   "exposure",      "gain",
                                            "trigger",  "trigger-source", "timeout",       "reconnect",
                                            "features", "frames",         "dropped",       "incomplete",
                                            "timeouts", "reconnects",     "timestamp-mode"};
    EXPECT_EQ(ours, expected);
}

// trigger-source is the trigger property by the name other hosts use.
TEST_F(SourceTest, TriggerSourceSetsTheTrigger) {
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8"), 1);
    Source source("serial=S1 trigger-source=line2");
    source.play();
    double triggerSource = -1;
    ASSERT_TRUE(camtest::simFeatureValue("S1", "TriggerSource", triggerSource));
    EXPECT_EQ(triggerSource, 2);  // Line2
    EXPECT_EQ(camtest::fireLineTrigger("S1", 2), CAM_OK);
    GstBuffer* buffer = source.pull();
    ASSERT_NE(buffer, nullptr);
    gst_buffer_unref(buffer);
}

TEST_F(SourceTest, DeviceProviderListsTheCamerasBySerial) {
    ASSERT_EQ(camtest::setSimCameras("gige:D1:64x48,usb3:D2:64x48"), 2);
    // Ours alone, not every Video/Source provider of the machine.
    GstDeviceProvider* provider = gst_device_provider_factory_get_by_name("tevracamdeviceprovider");
    ASSERT_NE(provider, nullptr);
    std::vector<std::string> serials;
    GList* devices = gst_device_provider_get_devices(provider);
    for (GList* item = devices; item != nullptr; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        EXPECT_TRUE(gst_device_has_classes(device, "Video/Source"));
        GstStructure* properties = gst_device_get_properties(device);
        ASSERT_NE(properties, nullptr);
        serials.emplace_back(gst_structure_get_string(properties, "serial"));
        gst_structure_free(properties);
        GstElement* element = gst_device_create_element(device, nullptr);
        ASSERT_NE(element, nullptr);
        gchar* serial = nullptr;
        g_object_get(element, "serial", &serial, nullptr);
        EXPECT_EQ(serials.back(), serial);
        g_free(serial);
        gst_object_unref(element);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(provider);
    EXPECT_EQ(serials, (std::vector<std::string>{"D1", "D2"}));  // in the library's listing order
}

}  // namespace
}  // namespace tevratest
