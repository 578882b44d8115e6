#pragma once

// What the element says about frames: the GStreamer raw format of each image
// type the library delivers, and the names of the pixel formats it can ask the
// camera for.

#include <gst/video/video.h>

#include <optional>
#include <string>

namespace tevragst {

// The raw format of a cv::Mat type (CV_8UC1 GRAY8, CV_16UC1 GRAY16_LE, CV_8UC3
// BGR); GST_VIDEO_FORMAT_UNKNOWN for any other, such as the 16-bit colour of a
// deep Bayer camera, which GStreamer has no packed raw format for.
GstVideoFormat videoFormatOf(int matType);

// The cv::Mat type of a raw format that videoFormatOf gives; -1 for another.
int matTypeOf(GstVideoFormat format);

// A readable name of a cv::Mat type for messages ("CV_16UC3 (16-bit BGR)").
std::string matTypeName(int matType);

// The raw formats the element can produce, for its pad template.
#define TEVRA_SOURCE_CAPS GST_VIDEO_CAPS_MAKE("{ GRAY8, GRAY16_LE, BGR }")
const char* templateCaps();

// A pixel-format name the element accepts: the value that
// TevraCamera::setPixelFormat takes for it, and the raw format its frames
// arrive as (GST_VIDEO_FORMAT_UNKNOWN for 16-bit colour).
struct PixelFormatName {
    std::string name;
    int selector;
    GstVideoFormat arrivesAs;
};

// "mono8" and "rgb8" (the selectors 0 and 1), or the PFNC name of any format
// of TEVRA_PIXEL_FORMATS (its code), case-insensitive; none for another name
// (tevrahost/PixelFormatNames.h).
std::optional<PixelFormatName> findPixelFormat(const std::string& name);

// The format a camera's PixelFormat entry holds, by its PFNC name or an older
// camera's name of the same code (RGB8Packed); none for another entry.
std::optional<PixelFormatName> findPixelFormatEntry(const std::string& entry);

// The names, for the property's description and messages.
std::string pixelFormatNames();

}  // namespace tevragst
