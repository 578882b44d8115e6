// Frames across hosts: a stamped simulated camera through tevracamsrc, RTP
// (rtpgstpay) over UDP to 127.0.0.1 and back through rtpgstdepay, and RTSP
// over TCP from gst-rtsp-server to several viewers at once. Every frame that
// arrives must be the frame sent, bit for bit. The binary moves itself into a
// network namespace with only loopback first (TransportMain.cpp).

#include <gst/app/gstappsink.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GstFixture.h"

namespace tevratest {
namespace {

using TransportTest = GstTest;

constexpr GstClockTime kWait = 10 * GST_SECOND;

GstElement* launch(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << description << ": " << (error ? error->message : "");
    g_clear_error(&error);
    return pipeline;
}

void stopAndUnref(GstElement* pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// What a receiver saw: each frame's stamp, and the first frame that was not
// the pattern with its stamp.
struct Received {
    std::vector<std::uint64_t> stamps;
    std::string problem;
};

// Pulls up to `count` samples from the appsink named "sink" of `pipeline`.
Received receive(GstElement* pipeline, unsigned count) {
    Received received;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    while (received.stamps.size() < count) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kWait);
        if (sample == nullptr) break;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const std::uint64_t stamp = map.size >= 8 ? stampOf(map.data) : 0;
            received.stamps.push_back(stamp);
            const std::string problem =
                frameProblem(map.data, map.size, GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_INFO_WIDTH(&info), stamp);
            if (received.problem.empty() && !problem.empty()) {
                received.problem = "frame " + std::to_string(stamp) + ": " + problem;
            }
            if (received.problem.empty() && map.size != GST_VIDEO_INFO_SIZE(&info)) {
                received.problem = "frame of " + std::to_string(map.size) + " bytes";
            }
            gst_buffer_unmap(buffer, &map);
        } else if (received.problem.empty()) {
            received.problem = "a sample without video caps";
        }
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    return received;
}

bool strictlyRising(const std::vector<std::uint64_t>& stamps) {
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        if (stamps[i] <= stamps[i - 1]) return false;
    }
    return !stamps.empty();
}

TEST_F(TransportTest, RtpOverUdpDeliversEveryFrameBitExact) {
    struct Case {
        const char* camera;  // SIZE:FPS:FORMAT
        const char* gstFormat;
        unsigned frames;
    };
    const Case cases[] = {
        {"640x480:30:Mono8", "GRAY8", 30},
        {"640x480:30:Mono16", "GRAY16_LE", 30},
        {"640x480:30:BGR8", "BGR", 30},
        {"2448x2048:10:BGR8", "BGR", 4},  // 15 MB a frame: the 64 MiB socket buffer holds four
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        const unsigned kFrames = c.frames;
        ASSERT_EQ(camtest::setSimCameras(std::string("gige:T1:") + c.camera + ":stamp"), 1);
        // The receiver first, with a socket buffer of many frames.
        GstElement* receiver = launch(
            "udpsrc port=5004 buffer-size=67108864 caps=\"application/x-rtp,media=application,clock-rate=90000,"
            "encoding-name=X-GST\" ! rtpgstdepay ! appsink name=sink sync=false");
        ASSERT_NE(gst_element_set_state(receiver, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        GstElement* sender = launch("tevracamsrc serial=T1 num-buffers=" + std::to_string(kFrames) +
                                    " ! rtpgstpay ! udpsink host=127.0.0.1 port=5004 sync=false");
        ASSERT_NE(gst_element_set_state(sender, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

        const Received received = receive(receiver, kFrames);
        GstBus* bus = gst_element_get_bus(sender);
        GstMessage* end = gst_bus_timed_pop_filtered(bus, kWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
        gst_object_unref(bus);

        EXPECT_EQ(received.stamps.size(), kFrames);
        EXPECT_EQ(received.problem, "");
        EXPECT_TRUE(strictlyRising(received.stamps));
        GstElement* sink = gst_bin_get_by_name(GST_BIN(receiver), "sink");
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        GstCaps* caps = gst_pad_get_current_caps(pad);
        ASSERT_NE(caps, nullptr);
        EXPECT_STREQ(gst_structure_get_string(gst_caps_get_structure(caps, 0), "format"), c.gstFormat);
        gst_caps_unref(caps);
        gst_object_unref(pad);
        gst_object_unref(sink);
        stopAndUnref(sender);
        stopAndUnref(receiver);
    }
}

// gst-rtsp-server on its own main context and thread.
class RtspServer {
public:
    explicit RtspServer(const std::string& launchLine) {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        server = gst_rtsp_server_new();
        gst_rtsp_server_set_address(server, "127.0.0.1");
        gst_rtsp_server_set_service(server, "0");  // any free port
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory, launchLine.c_str());
        gst_rtsp_media_factory_set_shared(factory, TRUE);  // one camera, many viewers
        gst_rtsp_media_factory_set_protocols(factory, GST_RTSP_LOWER_TRANS_TCP);
        GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server);
        gst_rtsp_mount_points_add_factory(mounts, "/camera", factory);
        g_object_unref(mounts);
        source = gst_rtsp_server_attach(server, context);
        thread = std::thread([this] { g_main_loop_run(loop); });
    }
    ~RtspServer() {
        g_main_loop_quit(loop);
        thread.join();
        g_source_remove_by_id_in(context, source);
        g_object_unref(server);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
    RtspServer(const RtspServer&) = delete;
    RtspServer& operator=(const RtspServer&) = delete;

    std::string url() const {
        return "rtsp://127.0.0.1:" + std::to_string(gst_rtsp_server_get_bound_port(server)) + "/camera";
    }

private:
    static void g_source_remove_by_id_in(GMainContext* in, guint id) {
        if (GSource* found = g_main_context_find_source_by_id(in, id)) g_source_destroy(found);
    }

    GMainContext* context;
    GMainLoop* loop;
    GstRTSPServer* server;
    guint source = 0;
    std::thread thread;
};

TEST_F(TransportTest, RtspOverTcpServesManyViewersBitExact) {
    constexpr int kViewers = 3;
    constexpr unsigned kFrames = 15;
    ASSERT_EQ(camtest::setSimCameras("gige:R1:320x240:30:BGR8:stamp"), 1);
    RtspServer server("( tevracamsrc serial=R1 ! rtpgstpay name=pay0 config-interval=1 )");
    std::vector<GstElement*> viewers;
    for (int i = 0; i < kViewers; ++i) {
        viewers.push_back(launch("rtspsrc location=" + server.url() +
                                 " protocols=tcp latency=0 ! rtpgstdepay ! appsink name=sink sync=false"));
        ASSERT_NE(gst_element_set_state(viewers.back(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }
    for (int i = 0; i < kViewers; ++i) {
        SCOPED_TRACE("viewer " + std::to_string(i));
        const Received received = receive(viewers[static_cast<std::size_t>(i)], kFrames);
        EXPECT_EQ(received.stamps.size(), kFrames);
        EXPECT_EQ(received.problem, "");
        EXPECT_TRUE(strictlyRising(received.stamps));
    }
    for (GstElement* viewer : viewers) stopAndUnref(viewer);
}

}  // namespace
}  // namespace tevratest
