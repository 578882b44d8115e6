#pragma once

// What happens to a frame: a Mono8 or RGB8 frame lent by the camera library
// becomes a cv::Mat (CV_8UC1, or CV_8UC3 in blue-green-red order).

#include <cstddef>
#include <cstdint>

#include <opencv2/core/mat.hpp>

#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevra {

// Converts `record` into `image`. OK, or FRAME_UNCONVERTIBLE (logged as a
// warning, `image` untouched) for a pixel type other than Mono8 and RGB8, a null
// buffer, a zero width or height, or a buffer shorter than the frame. An RGB8
// frame's buffer is left in blue-green-red order. `image` keeps its buffer when
// it is that buffer's only owner and already has the frame's size and type.
Status convertFrame(const frameOut& record, cv::Mat& image);

// Exchanges red and blue of `pixels` 3-byte pixels in `buffer`, in place, and
// writes the exchanged pixels to `copy` as well, in one pass. The two ranges
// must not overlap.
void swapRedBlueCopy(std::uint8_t* buffer, std::uint8_t* copy, std::size_t pixels);

// Whether `image` can be written as the frame's image: it is the only owner of
// a continuous buffer of exactly these rows, columns and type.
bool canReuse(const cv::Mat& image, int rows, int cols, int type);

}  // namespace tevra
