#pragma once

// What happens to a frame: a frame lent by the camera library becomes a
// cv::Mat. FrameConversion.cpp holds the whole table (pixel type, image type,
// bytes needed, kernel); the kernels live in files of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevra {

// Converts `record` into `image`:
//   Mono8                                   CV_8UC1, one copy
//   Mono10, Mono12, Mono16                  CV_16UC1, one copy, values as sent
//   Mono10p, Mono12p, Mono12Packed          CV_16UC1, unpacked, values as sent
//   RGB8                                    CV_8UC3 BGR, red and blue exchanged
//   BGR8                                    CV_8UC3, one copy
//   Bayer{RG,GR,GB,BG}8                     CV_8UC3 BGR, bilinear demosaic
//   Bayer{RG,GR,GB,BG}{10,12,16}            CV_16UC3 BGR, bilinear demosaic, values as sent
//   YUV422_8, YUV422_8_UYVY                 CV_8UC3 BGR, full-range BT.601
// The library's buffer is only read. OK, or FRAME_UNCONVERTIBLE (logged as a
// warning, `image` untouched) for any other pixel type, a null buffer, a zero
// width or height, an odd width in a YUV 4:2:2 format, or a buffer shorter
// than the frame (packed sizes: the pixels' bits rounded up to whole bytes).
// `image` keeps its buffer when canReuse says so.
Status convertFrame(const frameOut& record, cv::Mat& image);

// Whether `image` can be written as the frame's image: the host owns its buffer
// outright (a plain cv::Mat allocation, referenced by this matrix alone and by
// no UMat) and it is continuous, with exactly these rows, columns and type.
bool canReuse(const cv::Mat& image, int rows, int cols, int type);

// A row of the conversion table as tests see it, so that other tables of the
// converted formats can be held to this one.
struct ConvertedFormat {
    std::uint32_t pixelType;
    int imageType;
    unsigned frameBits;  // bits per pixel in the frame
};

// Every pixel type convertFrame converts, in the table's order.
std::vector<ConvertedFormat> convertedFormats();

}  // namespace tevra
