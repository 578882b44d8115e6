#include "GigESimulator.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tevratest {

bool GigESimulator::start(unsigned width, unsigned height, double framesPerSecond) {
    return start(width, height, framesPerSecond, TEVRA_GIGE_SIM_XML);
}

bool GigESimulator::start(unsigned width, unsigned height, double framesPerSecond, const char* genicamFile) {
    simulator.reset(arv_gv_fake_camera_new_full(kSimulatorAddress, kSimulatorSerial, genicamFile));
    if (simulator == nullptr || !arv_gv_fake_camera_is_running(simulator.get())) {
        std::fprintf(stderr, "GigE Vision simulator did not start on %s\n", kSimulatorAddress);
        return false;
    }
    ArvFakeCamera* fake = camera();
    arv_fake_camera_write_register(fake, ARV_FAKE_CAMERA_REGISTER_WIDTH, width);
    arv_fake_camera_write_register(fake, ARV_FAKE_CAMERA_REGISTER_HEIGHT, height);
    const auto periodUs = static_cast<guint32>(std::lround(1e6 / framesPerSecond));
    arv_fake_camera_write_register(fake, ARV_FAKE_CAMERA_REGISTER_ACQUISITION_FRAME_PERIOD_US, periodUs);
    arv_fake_camera_set_fill_pattern(fake, &GigESimulator::fill, this);
    return true;
}

ArvFakeCamera* GigESimulator::camera() const { return arv_gv_fake_camera_get_fake_camera(simulator.get()); }

void GigESimulator::expectedPixel(std::uint32_t pixelFormat, unsigned x, unsigned y, std::uint8_t out[3]) {
    if (pixelFormat == ARV_PIXEL_FORMAT_RGB_8_PACKED) {
        out[0] = static_cast<std::uint8_t>(x);
        out[1] = static_cast<std::uint8_t>(y);
        out[2] = static_cast<std::uint8_t>(x + y);
    } else {
        out[0] = static_cast<std::uint8_t>(x + 2 * y);
    }
}

// Runs on the simulator's thread, once per frame.
void GigESimulator::fill(ArvBuffer* buffer, void* self, guint32, guint32, ArvPixelFormat format) {
    auto& sim = *static_cast<GigESimulator*>(self);
    const gint width = arv_buffer_get_image_width(buffer);
    const gint height = arv_buffer_get_image_height(buffer);
    if (width <= 0 || height <= 0) return;
    const unsigned channels = format == ARV_PIXEL_FORMAT_RGB_8_PACKED ? 3 : 1;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
    // The simulator's buffer is allocated at its payload size; it reports no
    // data size until the frame is sent.
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(const_cast<void*>(arv_buffer_get_image_data(buffer, &size)));
    if (data == nullptr || arv_fake_camera_get_payload(sim.camera()) < bytes) return;
    if (sim.patternFormat != format || sim.patternWidth != static_cast<unsigned>(width) ||
        sim.patternHeight != static_cast<unsigned>(height)) {
        sim.pattern.resize(bytes);
        std::uint8_t* out = sim.pattern.data();
        for (unsigned y = 0; y < static_cast<unsigned>(height); ++y) {
            for (unsigned x = 0; x < static_cast<unsigned>(width); ++x) {
                expectedPixel(format, x, y, out);
                out += channels;
            }
        }
        sim.patternFormat = format;
        sim.patternWidth = static_cast<unsigned>(width);
        sim.patternHeight = static_cast<unsigned>(height);
    }
    std::memcpy(data, sim.pattern.data(), bytes);
}

}  // namespace tevratest
