// tevracamsrc when things go wrong: a camera lost while streaming, a stop
// while the camera sends nothing, formats that cannot stream, unknown
// settings, time-outs.

#include <string>

#include "GstFixture.h"

namespace tevratest {
namespace {

using ErrorTest = GstTest;

constexpr GstClockTime kWait = 10 * GST_SECOND;  // the most a test waits for a message

// A pipeline from a gst-launch description, torn down to NULL at the end.
class Pipeline {
public:
    explicit Pipeline(const std::string& description) {
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.c_str(), &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        bus = gst_element_get_bus(pipeline);
    }
    ~Pipeline() {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    GstStateChangeReturn play() { return gst_element_set_state(pipeline, GST_STATE_PLAYING); }
    GstElement* byName(const char* name) const { return gst_bin_get_by_name(GST_BIN(pipeline), name); }
    // The text of the next error (message and debug line), "" if none came.
    std::string nextError() {
        GstMessage* message = gst_bus_timed_pop_filtered(bus, kWait, GST_MESSAGE_ERROR);
        if (message == nullptr) return "";
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::string text = std::string(error->message) + " | " + (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        gst_message_unref(message);
        return text;
    }
    // The text of the next warning, "" if none came.
    std::string nextWarning() {
        GstMessage* message = gst_bus_timed_pop_filtered(bus, kWait, GST_MESSAGE_WARNING);
        if (message == nullptr) return "";
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        std::string text = error->message;
        g_clear_error(&error);
        gst_message_unref(message);
        return text;
    }
    bool waitForBuffers(const char* sinkName, int count) {
        GstElement* sink = byName(sinkName);
        bool all = true;
        for (int i = 0; i < count && all; ++i) {
            GstSample* sample = nullptr;
            g_signal_emit_by_name(sink, "try-pull-sample", kWait, &sample);
            all = sample != nullptr;
            if (sample != nullptr) gst_sample_unref(sample);
        }
        gst_object_unref(sink);
        return all;
    }

    GstElement* pipeline = nullptr;
    GstBus* bus = nullptr;
};

TEST_F(ErrorTest, LostCameraIsAnElementErrorNamingDeviceLost) {
    ASSERT_EQ(camtest::setSimCameras("gige:L1:64x48:100:Mono8"), 1);
    Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    ASSERT_TRUE(pipeline.waitForBuffers("sink", 3));
    ASSERT_EQ(camtest::setCameraLost("L1", true), CAM_OK);
    const std::string error = pipeline.nextError();
    EXPECT_NE(error.find("DEVICE_LOST"), std::string::npos) << error;
    EXPECT_NE(error.find("L1"), std::string::npos) << error;
    EXPECT_EQ(gst_element_set_state(pipeline.pipeline, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
}

// With reconnect: a warning, a wait, and the stream resumes, DISCONT, with no
// error; the camera's settings are applied again.
TEST_F(ErrorTest, WithReconnectALostCameraIsWarnedWaitedForAndResumed) {
    ASSERT_EQ(camtest::setSimCameras("gige:L1:64x48:100:Mono8+RGB8"), 1);
    Pipeline pipeline("tevracamsrc name=src reconnect=true pixel-format=rgb8 ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    ASSERT_TRUE(pipeline.waitForBuffers("sink", 3));
    ASSERT_EQ(camtest::setCameraLost("L1", true), CAM_OK);
    const std::string warning = pipeline.nextWarning();
    ASSERT_FALSE(warning.empty()) << "no warning";
    EXPECT_NE(warning.find("lost"), std::string::npos) << warning;
    camtest::reset();  // the camera comes back as a fresh one, in Mono8 until told otherwise
    ASSERT_EQ(camtest::setSimCameras("gige:L1:64x48:100:Mono8+RGB8"), 1);
    GstElement* sink = pipeline.byName("sink");
    // Frames queued before the loss may come first; the first after the
    // return is DISCONT and in the kept format.
    bool resumed = false;
    for (int i = 0; i < 5 && !resumed; ++i) {
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "try-pull-sample", kWait, &sample);
        ASSERT_NE(sample, nullptr);
        resumed = GST_BUFFER_FLAG_IS_SET(gst_sample_get_buffer(sample), GST_BUFFER_FLAG_DISCONT);
        if (resumed) {
            EXPECT_STREQ(gst_structure_get_string(gst_caps_get_structure(gst_sample_get_caps(sample), 0), "format"),
                         "BGR");
        }
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    EXPECT_TRUE(resumed);
    GstElement* src = pipeline.byName("src");
    guint64 reconnects = 0;
    g_object_get(src, "reconnects", &reconnects, nullptr);
    gst_object_unref(src);
    EXPECT_EQ(reconnects, 1u);
    GstMessage* fatal = gst_bus_pop_filtered(pipeline.bus, GST_MESSAGE_ERROR);
    EXPECT_EQ(fatal, nullptr);
    if (fatal != nullptr) gst_message_unref(fatal);
}

// Stopping returns whatever the camera does: nothing triggered on line 0
// (every fetch waits its whole second), or lost while stopping.
TEST_F(ErrorTest, StopsWhileTheCameraSendsNothingOrIsGone) {
    for (bool lose : {false, true}) {
        SCOPED_TRACE(lose ? "lost" : "silent");
        ASSERT_EQ(camtest::setSimCameras("gige:L1:64x48:0:Mono8"), 1);
        Pipeline pipeline("tevracamsrc trigger=line0 ! fakesink");
        ASSERT_EQ(pipeline.play(), GST_STATE_CHANGE_ASYNC);  // live: no preroll
        if (lose) camtest::setCameraLost("L1", true);
        EXPECT_EQ(gst_element_set_state(pipeline.pipeline, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
        // The camera comes free again once the capture thread has closed it.
        camtest::setCameraLost("L1", false);
        Pipeline again("tevracamsrc ! appsink name=sink sync=false");
        ASSERT_NE(again.play(), GST_STATE_CHANGE_FAILURE);
        EXPECT_TRUE(again.waitForBuffers("sink", 1));
    }
}

TEST_F(ErrorTest, FormatsThatCannotStreamAreNegotiationErrorsNamingThem) {
    struct Case {
        const char* cameraList;
        const char* downstream;
        const char* named;
    };
    const Case cases[] = {
        // 16-bit colour has no GStreamer raw format.
        {"gige:N1:64x48:100:BayerRG12", "appsink", "16-bit BGR"},
        // A Mono8 camera into a BGR-only downstream.
        {"gige:N1:64x48:100:Mono8", "capsfilter caps=video/x-raw,format=BGR ! appsink", "GRAY8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameraList);
        ASSERT_EQ(camtest::setSimCameras(c.cameraList), 1);
        Pipeline pipeline(std::string("tevracamsrc ! ") + c.downstream);
        pipeline.play();
        const std::string error = pipeline.nextError();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("N1"), std::string::npos) << error;
    }
}

// The camera lacks the format asked for: it goes on in its own, and the
// element says so rather than streaming something else.
TEST_F(ErrorTest, AFormatTheCameraDidNotTakeIsANegotiationError) {
    ASSERT_EQ(camtest::setSimCameras("gige:N1:64x48:100:Mono8"), 1);
    Pipeline pipeline("tevracamsrc pixel-format=Mono16 ! appsink");
    pipeline.play();
    const std::string error = pipeline.nextError();
    EXPECT_NE(error.find("did not take pixel-format Mono16"), std::string::npos) << error;
    EXPECT_NE(error.find("GRAY8"), std::string::npos) << error;
}

TEST_F(ErrorTest, SettingsThatCannotBeAppliedFailTheStart) {
    ASSERT_EQ(camtest::setSimCameras("gige:N1:64x48:100:Mono8"), 1);
    struct Case {
        const char* properties;
        const char* named;
    };
    const Case cases[] = {
        {"pixel-format=mono9", "mono9"},
        {"pixel-format=BayerRG12", "16-bit"},  // refused before the camera is touched
        {"serial=NOPE", "NOPE"},
        {"exposure=1e12", "exposure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        Pipeline pipeline(std::string("tevracamsrc ") + c.properties + " ! fakesink");
        EXPECT_EQ(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        const std::string error = pipeline.nextError();
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

// A frame that comes but cannot be used: counted, said once on the bus, and
// the next buffer is DISCONT; the stream goes on.
TEST_F(ErrorTest, IncompleteFramesAreCountedWarnedAndMarkTheGap) {
    ASSERT_EQ(camtest::setSimCameras("gige:I1:64x48:50:Mono8:stamp"), 1);
    Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    GstElement* sink = pipeline.byName("sink");
    const auto pullDiscont = [&] {
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "try-pull-sample", kWait, &sample);
        EXPECT_NE(sample, nullptr);
        if (sample == nullptr) return false;
        const bool discont = GST_BUFFER_FLAG_IS_SET(gst_sample_get_buffer(sample), GST_BUFFER_FLAG_DISCONT);
        gst_sample_unref(sample);
        return discont;
    };
    EXPECT_TRUE(pullDiscont());  // the first buffer
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pullDiscont());
    camtest::RawFrame broken;
    broken.width = 64;
    broken.height = 48;
    broken.nullBuffer = true;
    ASSERT_EQ(camtest::injectFrame("I1", broken), CAM_OK);
    // Up to two frames were queued before the broken one.
    bool discont = false;
    for (int i = 0; i < 3 && !discont; ++i) discont = pullDiscont();
    EXPECT_TRUE(discont);
    gst_object_unref(sink);
    GstElement* src = pipeline.byName("src");
    guint64 incomplete = 0;
    g_object_get(src, "incomplete", &incomplete, nullptr);
    gst_object_unref(src);
    EXPECT_EQ(incomplete, 1u);
    const std::string warning = pipeline.nextWarning();
    ASSERT_FALSE(warning.empty()) << "no warning";
    EXPECT_NE(warning.find("1 incomplete"), std::string::npos) << warning;
}

// A downstream that takes no frame for a while: the element keeps the newest
// frames, drops the older ones, counts them, and marks the gap; the camera's
// numbering shows through OFFSET and the stamp alike.
TEST_F(ErrorTest, FramesDownstreamDidNotTakeAreDroppedCountedAndMarked) {
    ASSERT_EQ(camtest::setSimCameras("gige:D1:64x48:500:Mono8:stamp"), 1);
    Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false max-buffers=1");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    GstElement* sink = pipeline.byName("sink");
    std::uint64_t lastOffset = 0;
    std::uint64_t gaps = 0;
    for (int i = 0; i < 12; ++i) {
        // not a speed check: a pause in which the camera sends ~50 frames
        if (i == 2) g_usleep(100000);
        GstSample* sample = nullptr;
        g_signal_emit_by_name(sink, "try-pull-sample", kWait, &sample);
        ASSERT_NE(sample, nullptr);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
        EXPECT_EQ(stampOf(map.data), GST_BUFFER_OFFSET(buffer));
        gst_buffer_unmap(buffer, &map);
        if (i > 0) {
            const bool gap = GST_BUFFER_OFFSET(buffer) != lastOffset + 1;
            EXPECT_EQ(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT), gap) << "buffer " << i;
            gaps += GST_BUFFER_OFFSET(buffer) - lastOffset - 1;
        }
        lastOffset = GST_BUFFER_OFFSET(buffer);
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    GstElement* src = pipeline.byName("src");
    guint64 dropped = 0;
    g_object_get(src, "dropped", &dropped, nullptr);
    gst_object_unref(src);
    EXPECT_GT(gaps, 0u);
    EXPECT_GE(dropped, gaps);  // and perhaps more since the last buffer pulled
}

TEST_F(ErrorTest, TimeOutsAreCountedAndFatalOnlyWhenAsked) {
    ASSERT_EQ(camtest::setSimCameras("gige:T1:64x48:0:Mono8"), 1);
    {
        // Untriggered line 0: each fetch ends in the library's 1 s time-out.
        Pipeline pipeline("tevracamsrc name=src trigger=line0 timeout=300 ! fakesink");
        pipeline.play();
        const std::string error = pipeline.nextError();
        EXPECT_NE(error.find("300 ms"), std::string::npos) << error;
    }
    Pipeline pipeline("tevracamsrc name=src trigger=line0 ! fakesink");
    pipeline.play();
    GstElement* src = pipeline.byName("src");
    guint64 timeouts = 0;
    for (int i = 0; i < 40 && timeouts == 0; ++i) {
        // not a speed check: waits for the first library time-out (1 s)
        g_usleep(100000);
        g_object_get(src, "timeouts", &timeouts, nullptr);
    }
    gst_object_unref(src);
    EXPECT_GE(timeouts, 1u);
    GstMessage* error = gst_bus_pop_filtered(pipeline.bus, GST_MESSAGE_ERROR);
    EXPECT_EQ(error, nullptr);
    if (error != nullptr) gst_message_unref(error);
}

// A value between -1 and 0 is no "leave the camera's setting" (GObject
// itself refuses those below -1): the element refuses to start with it,
// until a usable value replaces it.
TEST_F(ErrorTest, OutOfRangeSettingsFailTheStart) {
    ASSERT_EQ(camtest::setSimCameras("gige:R1:64x48:100:Mono8"), 1);
    struct Case {
        const char* property;
        double value;
        const char* named;
        double usable;
    };
    const Case cases[] = {
        {"exposure", -0.5, "exposure -0.500000 is out of range", 2000},
        {"exposure", -0.999, "exposure -0.999000 is out of range", 2000},
        {"gain", -0.001, "gain -0.001000 is out of range", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false");
        GstElement* src = pipeline.byName("src");
        g_object_set(src, c.property, c.value, nullptr);
        double kept = 0;
        g_object_get(src, c.property, &kept, nullptr);
        EXPECT_EQ(kept, -1);  // not taken
        EXPECT_NE(pipeline.nextWarning().find(c.named), std::string::npos);
        EXPECT_EQ(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        EXPECT_NE(pipeline.nextError().find(c.named), std::string::npos);
        // A usable value clears the refusal.
        gst_element_set_state(pipeline.pipeline, GST_STATE_NULL);
        g_object_set(src, c.property, c.usable, nullptr);
        EXPECT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        EXPECT_TRUE(pipeline.waitForBuffers("sink", 1));
        gst_object_unref(src);
    }
}

// `features` the camera refuses: the start fails with the camera's sentence
// (the value and what it takes), and the camera keeps its own value.
TEST_F(ErrorTest, FeaturesTheCameraRefusesFailTheStartWithItsSentence) {
    struct Case {
        const char* features;
        const char* sentence;
    };
    const Case cases[] = {
        {"Width=999999", "Width=999999 refused: outside 16..64 px"},
        {"Height=32,Width=8", "Width=8 refused: outside 16..64 px"},
        {"PixelFormat=BayerRG8", "PixelFormat=BayerRG8 refused: not one of Mono8, RGB8"},
        {"ExposureTime=fast", "ExposureTime=fast refused: not a number (15..10000000 us)"},
        {"NoSuchFeature=1", "NoSuchFeature refused: no feature of that name"},
        // In order: the offset before the width that leaves room for it.
        {"OffsetX=8,Width=32", "OffsetX=8 refused: outside 0..0 px"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        ASSERT_EQ(camtest::setSimCameras("gige:R1:64x48:100:Mono8+RGB8"), 1);
        Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false");
        GstElement* src = pipeline.byName("src");
        g_object_set(src, "features", c.features, nullptr);
        gst_object_unref(src);
        EXPECT_EQ(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        const std::string error = pipeline.nextError();
        EXPECT_EQ(error.rfind(std::string("Camera 'R1' refused features: ") + c.sentence + " | ", 0), 0u) << error;
        double width = 0;
        ASSERT_TRUE(camtest::simFeatureValue("R1", "Width", width));
        EXPECT_EQ(width, 64);
    }
    // In the order that works, they reach the camera.
    ASSERT_EQ(camtest::setSimCameras("gige:R1:64x48:100:Mono8+RGB8"), 1);
    Pipeline pipeline("tevracamsrc features=Width=32,OffsetX=8 ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    EXPECT_TRUE(pipeline.waitForBuffers("sink", 1));
    for (const auto& [feature, expected] : {std::pair<const char*, double>{"Width", 32}, {"OffsetX", 8}}) {
        double held = 0;
        ASSERT_TRUE(camtest::simFeatureValue("R1", feature, held));
        EXPECT_EQ(held, expected) << feature;
    }
}

// A `features` text that is not NAME=VALUE,...: refused with a warning when
// set, and the start fails with it until a usable text replaces it.
TEST_F(ErrorTest, MalformedFeaturesAreRefusedUntilReplaced) {
    ASSERT_EQ(camtest::setSimCameras("gige:R1:64x48:100:Mono8"), 1);
    for (const char* text : {"Width", "=64", "Width=32,,Height=16", "DeviceUserID=ab\\"}) {
        SCOPED_TRACE(text);
        Pipeline pipeline("tevracamsrc name=src ! appsink name=sink sync=false");
        GstElement* src = pipeline.byName("src");
        g_object_set(src, "features", text, nullptr);
        gchar* kept = nullptr;
        g_object_get(src, "features", &kept, nullptr);
        EXPECT_STREQ(kept, "");  // not taken
        g_free(kept);
        EXPECT_NE(pipeline.nextWarning().find("features: "), std::string::npos);
        EXPECT_EQ(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        EXPECT_NE(pipeline.nextError().find("features: "), std::string::npos);
        gst_element_set_state(pipeline.pipeline, GST_STATE_NULL);
        g_object_set(src, "features", "Width=32", nullptr);
        EXPECT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
        EXPECT_TRUE(pipeline.waitForBuffers("sink", 1));
        gst_object_unref(src);
    }
}

// The camera is set up at start: a setting changed while it streams would
// not reach it, so it is refused with a warning and the old value kept.
TEST_F(ErrorTest, SettingsChangedWhileStreamingAreRefusedWithAWarning) {
    ASSERT_EQ(camtest::setSimCameras("gige:P1:64x48:100:Mono8"), 1);
    Pipeline pipeline("tevracamsrc name=src exposure=2000 ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    ASSERT_TRUE(pipeline.waitForBuffers("sink", 2));
    GstElement* src = pipeline.byName("src");
    g_object_set(src, "exposure", 5000.0, nullptr);
    const std::string warning = pipeline.nextWarning();
    EXPECT_NE(warning.find("'exposure' cannot change while the camera streams"), std::string::npos) << warning;
    double exposure = 0;
    g_object_get(src, "exposure", &exposure, nullptr);
    EXPECT_EQ(exposure, 2000);
    double cameraExposure = 0;
    ASSERT_TRUE(camtest::simFeatureValue("P1", "ExposureTime", cameraExposure));
    EXPECT_DOUBLE_EQ(cameraExposure, 2000);
    gst_object_unref(src);
    EXPECT_TRUE(pipeline.waitForBuffers("sink", 2));  // and the stream goes on
}

// Downstream's caps change while streaming: caps that still take the
// camera's frames are agreed again and the stream goes on; others end it
// with an error naming what streams and what downstream now takes.
TEST_F(ErrorTest, DownstreamCapsChangeRenegotiatesOrRefuses) {
    ASSERT_EQ(camtest::setSimCameras("gige:C1:64x48:100:Mono8"), 1);
    Pipeline pipeline("tevracamsrc ! capsfilter name=filter caps=video/x-raw ! appsink name=sink sync=false");
    ASSERT_NE(pipeline.play(), GST_STATE_CHANGE_FAILURE);
    ASSERT_TRUE(pipeline.waitForBuffers("sink", 2));
    GstElement* filter = pipeline.byName("filter");
    GstCaps* still = gst_caps_from_string("video/x-raw,format=GRAY8,width=64");
    g_object_set(filter, "caps", still, nullptr);
    gst_caps_unref(still);
    EXPECT_TRUE(pipeline.waitForBuffers("sink", 3));
    GstMessage* none = gst_bus_pop_filtered(pipeline.bus, GST_MESSAGE_ERROR);
    EXPECT_EQ(none, nullptr);
    if (none != nullptr) gst_message_unref(none);

    GstCaps* other = gst_caps_from_string("video/x-raw,format=RGB");
    g_object_set(filter, "caps", other, nullptr);
    gst_caps_unref(other);
    gst_object_unref(filter);
    const std::string error = pipeline.nextError();
    EXPECT_NE(error.find("no longer accepts the camera's frames"), std::string::npos) << error;
    EXPECT_NE(error.find("GRAY8"), std::string::npos) << error;
    EXPECT_NE(error.find("RGB"), std::string::npos) << error;
}

}  // namespace
}  // namespace tevratest
