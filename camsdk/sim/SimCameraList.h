#pragma once

// The grammar of TEVRA_SIM_CAMERAS (and of camtest::setSimCameras): which
// simulated cameras exist and what they look like. Parsing only; the registry
// in SimProvider.cpp turns the result into cameras.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsdk::sim {

// Limits of an entry, beyond which it is malformed.
constexpr unsigned kDefaultWidth = 1280;
constexpr unsigned kDefaultHeight = 1024;
constexpr double kDefaultFps = 30.0;
constexpr unsigned kMaxSide = 65535;                     // frameOut::width and height are 16-bit
constexpr std::uint64_t kMaxArea = 64ull * 1024 * 1024;  // pixels: a pool of RGB8 buffers stays below 1 GiB
constexpr double kMaxFps = 10000.0;
// Below this (but above 0) the frame period would not fit a clock's count; a
// frame every 1000 s is as slow as a simulated camera goes.
constexpr double kMinFps = 0.001;
// Bytes of a frame that the stamp flag replaces by the frame number.
constexpr std::size_t kStampBytes = 8;

// One well-formed entry.
struct CameraConfig {
    std::uint32_t transportType = 0;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::string serial;
    std::uint16_t width = kDefaultWidth;
    std::uint16_t height = kDefaultHeight;
    double fps = kDefaultFps;  // 0: a frame whenever one is asked for
    // The PixelFormat entries the camera offers (PFNC codes), the first one its
    // initial PixelFormat.
    std::vector<std::uint32_t> formats = defaultFormats();
    // The frame number, 64-bit little-endian, replaces the first 8 bytes of
    // every frame, so that a receiver downstream can see loss and order.
    bool stamp = false;

    static std::vector<std::uint32_t> defaultFormats();
};

// Grammar: comma-separated entries TYPE:SERIAL[:WIDTHxHEIGHT[:FPS[:FORMATS[:stamp]]]].
//   TYPE    "gige" or "usb3" (lower case).
//   SERIAL  1 to 16 (gige) or 1 to 64 (usb3) printable ASCII characters other
//           than blank, ',' and ':'. A longer serial is malformed, not cut: a
//           cut serial would no longer be the one the user asked for, and two
//           long serials could become one.
//   WIDTH, HEIGHT  decimal, 1 to 65535 each, area at most kMaxArea pixels.
//   FPS     decimal, optionally with a fraction ("7.5"): 0, or kMinFps to kMaxFps.
//   FORMATS PFNC pixel-format names joined by '+' ("BayerRG8+Mono12p"), each
//           once, each one the simulator can send at the entry's size (see
//           SimPattern.h); default Mono8+RGB8.
//   stamp   the flag, written exactly so: every frame carries its number in
//           its first 8 bytes (CameraConfig::stamp). Only with a frame of at
//           least 8 bytes in every listed format.
// Blanks around an entry are ignored; empty entries ("a,,b", a trailing comma)
// are skipped without a word. A serial that an earlier entry already has is a
// duplicate (case-sensitive, across both types) and is malformed.
//
// Returns the well-formed entries in order; one line per malformed entry is
// appended to `problems` ("entry 'xyz': why").
std::vector<CameraConfig> parseCameraList(const std::string& cameraList, std::vector<std::string>& problems);

}  // namespace camsdk::sim
