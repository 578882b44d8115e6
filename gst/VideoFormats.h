#pragma once

// What the element says about frames: the GStreamer raw format of each image
// type the library delivers, and the names of the pixel formats it can ask the
// camera for.

#include <gst/video/video.h>

#include <string>

namespace tevragst {

// The raw format of a cv::Mat type (CV_8UC1 GRAY8, CV_16UC1 GRAY16_LE, CV_8UC3
// BGR); GST_VIDEO_FORMAT_UNKNOWN for any other, such as the 16-bit colour of a
// deep Bayer camera, which GStreamer has no packed raw format for.
GstVideoFormat videoFormatOf(int matType);

// A readable name of a cv::Mat type for messages ("CV_16UC3 (16-bit BGR)").
std::string matTypeName(int matType);

// The raw formats the element can produce, for its pad template.
#define TEVRA_SOURCE_CAPS GST_VIDEO_CAPS_MAKE("{ GRAY8, GRAY16_LE, BGR }")
const char* templateCaps();

// One row per pixel-format name the element accepts: the value that
// TevraCamera::setPixelFormat takes for it, and the raw format it arrives as.
struct PixelFormatName {
    const char* name;
    int selector;
    GstVideoFormat arrivesAs;
};

// The row for `name` (case-insensitive), or null for an unknown name.
const PixelFormatName* findPixelFormat(const std::string& name);

// "mono8, rgb8": the names, for the property's description and messages.
std::string pixelFormatNames();

}  // namespace tevragst
