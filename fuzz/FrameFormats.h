#pragma once

// The formats the interface converts, written out here on their own (not taken
// from the library) so that the frame fuzzer checks the library against them.
// A unit test holds this table and the library's conversion table to each
// other, so that a format added to one is not forgotten in the other.

#include <cstdint>

#include <opencv2/core/hal/interface.h>

#include "tevracamsdk/PixelFormats.h"

namespace frameformats {

struct Format {
    std::uint32_t pixelType;
    unsigned frameBits;  // bits of one pixel in the frame
    int imageType;
    bool evenWidthOnly;
    bool bytesCopied;  // the image holds the frame's bytes as they are (a constant frame stays constant)
};

constexpr Format kFormats[] = {
    {CAM_PIXEL_MONO8, 8, CV_8UC1, false, true},           {CAM_PIXEL_MONO10, 16, CV_16UC1, false, true},
    {CAM_PIXEL_MONO12, 16, CV_16UC1, false, true},        {CAM_PIXEL_MONO16, 16, CV_16UC1, false, true},
    {CAM_PIXEL_MONO10P, 10, CV_16UC1, false, false},      {CAM_PIXEL_MONO12P, 12, CV_16UC1, false, false},
    {CAM_PIXEL_MONO12PACKED, 12, CV_16UC1, false, false}, {CAM_PIXEL_RGB8, 24, CV_8UC3, false, true},
    {CAM_PIXEL_BGR8, 24, CV_8UC3, false, true},           {CAM_PIXEL_BAYERRG8, 8, CV_8UC3, false, false},
    {CAM_PIXEL_BAYERGR8, 8, CV_8UC3, false, false},       {CAM_PIXEL_BAYERGB8, 8, CV_8UC3, false, false},
    {CAM_PIXEL_BAYERBG8, 8, CV_8UC3, false, false},       {CAM_PIXEL_BAYERRG10, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERGR10, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERGB10, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERBG10, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERRG12, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERGR12, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERGB12, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERBG12, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERRG16, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERGR16, 16, CV_16UC3, false, false},    {CAM_PIXEL_BAYERGB16, 16, CV_16UC3, false, false},
    {CAM_PIXEL_BAYERBG16, 16, CV_16UC3, false, false},    {CAM_PIXEL_YUV422_8, 16, CV_8UC3, true, false},
    {CAM_PIXEL_YUV422_8_UYVY, 16, CV_8UC3, true, false},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

// The entry of `pixelType`, or null for a type the interface does not convert.
inline const Format* formatOf(std::uint32_t pixelType) {
    for (const auto& format : kFormats) {
        if (format.pixelType == pixelType) return &format;
    }
    return nullptr;
}

}  // namespace frameformats
