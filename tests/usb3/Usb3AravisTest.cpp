// Aravis itself on the simulated USB3 camera through the test libusb, in both
// of its USB modes: synchronous bulk reads (its default, what the camera
// library uses) and asynchronous transfers completed by its libusb event
// thread. Every frame arrives whole, in the Mono8 pattern, numbered in order.
//
// A frame's buffer goes back to the stream only once the next frame came. In
// asynchronous mode Aravis (0.8.26 and later) hands a buffer out from its
// trailer callback and only then forgets it there; a buffer pushed back before
// that callback ended is taken for a new frame and then forgotten, and never
// comes out again (on a busy machine every buffer in a few frames). The next
// frame comes out of the same callback thread after that callback returned,
// so by then the earlier one is safe to push. (The camera library streams in
// synchronous mode.)

#include <arv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Usb3Fixture.h"

namespace tevratest {
namespace {

constexpr int kFrames = 10;
constexpr int kBuffers = 4;

struct ModeCase {
    const char* name;
    ArvUvUsbMode mode;
};

class Usb3AravisTest : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        requireTestUsbStack();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(simulator.startZoo(kUsb3Cameras[2].name, kUsb3Cameras[2].serial,
                                       {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight)}))
            << simulator.error();
        exposeSimulators({&simulator});
    }

    void TearDown() override {
        if (stream != nullptr) g_object_unref(stream);
        if (held != nullptr) g_object_unref(held);
        if (camera != nullptr) g_object_unref(camera);
    }

    Usb3Simulator simulator;
    ArvCamera* camera = nullptr;
    ArvStream* stream = nullptr;
    ArvBuffer* held = nullptr;  // the last frame's buffer, kept out of the stream
};

TEST_P(Usb3AravisTest, StreamsWholeFramesInOrder) {
    arv_update_device_list();
    GError* error = nullptr;
    camera = arv_camera_new(nullptr, &error);
    ASSERT_NE(camera, nullptr) << (error != nullptr ? error->message : "");
    ASSERT_TRUE(arv_camera_is_uv_device(camera));
    arv_uv_device_set_usb_mode(ARV_UV_DEVICE(arv_camera_get_device(camera)), GetParam().mode);
    arv_camera_set_pixel_format(camera, ARV_PIXEL_FORMAT_MONO_8, &error);
    ASSERT_EQ(error, nullptr) << error->message;
    arv_camera_set_string(camera, "TriggerMode", "Off", &error);
    ASSERT_EQ(error, nullptr) << error->message;
    const gint payload = arv_camera_get_payload(camera, &error);
    ASSERT_EQ(payload, kWidth * kHeight);
    stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
    ASSERT_NE(stream, nullptr) << (error != nullptr ? error->message : "");
    for (int i = 0; i < kBuffers; ++i) arv_stream_push_buffer(stream, arv_buffer_new_allocate(payload));
    arv_camera_start_acquisition(camera, &error);
    ASSERT_EQ(error, nullptr) << error->message;

    guint64 previous = 0;
    for (int i = 0; i < kFrames; ++i) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 2000000);
        ASSERT_NE(buffer, nullptr) << "frame " << i;
        EXPECT_EQ(arv_buffer_get_status(buffer), ARV_BUFFER_STATUS_SUCCESS) << "frame " << i;
        size_t size = 0;
        const auto* data = static_cast<const std::uint8_t*>(arv_buffer_get_data(buffer, &size));
        EXPECT_EQ(size, static_cast<size_t>(payload)) << "frame " << i;
        EXPECT_EQ(arv_buffer_get_image_width(buffer), kWidth);
        EXPECT_EQ(arv_buffer_get_image_height(buffer), kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight && size == static_cast<size_t>(payload); ++y) {
            for (int x = 0; x < kWidth; ++x) wrong += data[y * kWidth + x] != static_cast<std::uint8_t>(x + 2 * y);
        }
        EXPECT_EQ(wrong, 0) << "frame " << i;
        const guint64 id = arv_buffer_get_frame_id(buffer);
        if (i > 0) {
            EXPECT_GT(id, previous) << "frame " << i;
        }
        previous = id;
        if (held != nullptr) arv_stream_push_buffer(stream, held);
        held = buffer;
    }
    arv_camera_stop_acquisition(camera, &error);
    EXPECT_EQ(error, nullptr);
    g_clear_error(&error);
}

INSTANTIATE_TEST_SUITE_P(Modes, Usb3AravisTest,
                         ::testing::Values(ModeCase{"sync", ARV_UV_USB_MODE_SYNC},
                                           ModeCase{"async", ARV_UV_USB_MODE_ASYNC}),
                         [](const ::testing::TestParamInfo<ModeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tevratest
