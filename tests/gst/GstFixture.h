#pragma once

// The fixture of the tevracamsrc tests: GStreamer with the plugin of this
// build loaded, simulated cameras only, and helpers that read what a buffer
// of a stamped simulated camera should hold.

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "TestNetwork.h"
#include "tevracamsdk/TestControl.h"

namespace tevratest {

inline void loadPlugin() {
    static const bool loaded = [] {
        gst_init(nullptr, nullptr);
        GError* error = nullptr;
        GstPlugin* plugin = gst_plugin_load_file(TEVRA_GST_PLUGIN_FILE, &error);
        if (plugin == nullptr) {
            ADD_FAILURE() << "cannot load " << TEVRA_GST_PLUGIN_FILE << ": " << (error ? error->message : "?");
            g_clear_error(&error);
            return false;
        }
        gst_object_unref(plugin);
        return true;
    }();
    ASSERT_TRUE(loaded);
}

// The 64-bit little-endian frame number a stamped camera writes first.
inline std::uint64_t stampOf(const std::uint8_t* frame) {
    std::uint64_t stamp = 0;
    for (int i = 7; i >= 0; --i) stamp = (stamp << 8) | frame[i];
    return stamp;
}

// Byte `index` of a frame of the simulated pattern as the element delivers
// it, after the stamp: GRAY8 (x + 2y) mod 256, GRAY16_LE the same mod 2^16,
// BGR from a BGR8 camera B = (x + y), G = y, R = x (each mod 256).
inline std::uint8_t patternByte(GstVideoFormat format, unsigned width, std::size_t index) {
    switch (format) {
        case GST_VIDEO_FORMAT_GRAY16_LE: {
            const std::size_t pixel = index / 2;
            const auto value = static_cast<std::uint16_t>(pixel % width + 2 * (pixel / width));
            return static_cast<std::uint8_t>(index % 2 == 0 ? value : value >> 8);
        }
        case GST_VIDEO_FORMAT_BGR: {
            const std::size_t pixel = index / 3;
            const std::size_t x = pixel % width;
            const std::size_t y = pixel / width;
            const std::size_t values[3] = {x + y, y, x};
            return static_cast<std::uint8_t>(values[index % 3]);
        }
        default: return static_cast<std::uint8_t>(index % width + 2 * (index / width));
    }
}

// Empty when `data` is a stamped frame of the pattern carrying `stamp`,
// else the first difference.
inline std::string frameProblem(const std::uint8_t* data, std::size_t size, GstVideoFormat format, unsigned width,
                                std::uint64_t stamp) {
    if (size < 8) return "frame of " + std::to_string(size) + " bytes";
    if (stampOf(data) != stamp) return "stamp " + std::to_string(stampOf(data)) + ", expected " + std::to_string(stamp);
    for (std::size_t i = 8; i < size; ++i) {
        if (data[i] != patternByte(format, width, i)) {
            return "byte " + std::to_string(i) + " is " + std::to_string(data[i]) + ", expected " +
                   std::to_string(patternByte(format, width, i));
        }
    }
    return {};
}

class GstTest : public ::testing::Test {
protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        loadPlugin();
        camtest::reset();
    }
    void TearDown() override { camtest::reset(); }
};

}  // namespace tevratest
