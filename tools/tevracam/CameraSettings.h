#pragma once

// The camera settings that grab and view share, applied through the
// interface in one order, and the words in which both show what the camera
// reports.

#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

#include "CameraSession.h"

namespace tevracam {

// What setPixelFormat is given: 0 (Mono8), 1 (RGB8) or a PFNC code
// (PixelFormatNames.h).
using PixelFormat = int;
// Line: a frame per pulse on the input line that lineSource names.
enum class TriggerChoice { FreeRunning, Software, Line };

// A region of interest, in sensor pixels after binning.
struct Region {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct CameraSettings {
    std::optional<PixelFormat> format;  // none: the camera's current format
    TriggerChoice trigger = TriggerChoice::Software;
    int lineSource = TevraCamera::TRIGGER_SOURCE_LINE0;  // setTriggerSource's selector, for Line
    std::optional<float> exposureMicroseconds;
    std::optional<float> gain;
    std::optional<int> triggerDelayMilliseconds;
    std::optional<Region> roi;
    std::optional<std::int64_t> binning;  // horizontal and vertical alike
    std::optional<double> framesPerSecond;
    bool keep = false;  // leave the changes on the camera at the end
};

// Every setting before grabbing starts, since the pixel format is locked
// while a camera grabs; the session remembers what each one changes and puts
// it back at the end unless `keep`. kExitSuccess, or the exit code after an
// error line.
int applySettings(CameraSession& session, const CameraSettings& settings);

// "mono8", "rgb8", "bayerrg12"...: the format's name as the user types it.
const char* formatName(PixelFormat format);
// Channels of the images that `format` gives.
int expectedChannels(PixelFormat format);

// What an image holds: "mono8", "rgb8", "mono16", "rgb16" (16-bit containers,
// whatever the sensor's depth), or "other".
std::string imageKind(const cv::Mat& image);

// The interface reads 0 when a camera has no exposure time or gain (or the
// read fails). No camera exposes for 0 us, so exposure 0 reads "unavailable";
// a gain of 0 is a real value on most cameras, so it reads "0 (or
// unavailable)".
std::string exposureText(float microseconds);
std::string gainText(float gain);

// "%g" of a number, as the user would have typed it.
std::string numberText(double value);

}  // namespace tevracam
