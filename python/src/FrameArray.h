#pragma once

// Frames as NumPy arrays without a copy. An array made here views the buffer of
// a cv::Mat that the library filled; the Mat is held on the heap by a capsule
// that is the array's base, so the buffer lives as long as any array or view of
// it does.
//
// Shapes: (H, W) for one channel, (H, W, 3) for three (BGR order, as the
// library delivers colour); uint8 for CV_8U, uint16 for CV_16U. Any other Mat
// is refused with FRAME_UNCONVERTIBLE.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <opencv2/core/mat.hpp>

namespace tevrapy {

// What a frame capsule owns. `image` is a plain cv::Mat that owns its buffer
// alone (refcount 1), which the library fills in place when it is handed back
// to it (see PyCamera's grab into an array). `orphan` holds the buffer when the
// library gave `image` a new one instead while the array still views the old.
struct FrameBuffer {
    cv::Mat image;
    unsigned char* orphan = nullptr;
    std::atomic<bool> lent{false};  // handed to the library by a grab at this moment

    explicit FrameBuffer(cv::Mat&& filled) : image(std::move(filled)) {}
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    ~FrameBuffer();
};

// The array's layout for a Mat: false for a Mat the module does not deliver.
struct FrameLayout {
    pybind11::dtype dtype;
    std::vector<pybind11::ssize_t> shape;
};
bool layoutOf(const cv::Mat& image, FrameLayout& layout);

// Moves `image` into a new capsule and returns an array viewing its buffer.
// Throws CameraFailure(FRAME_UNCONVERTIBLE) for a Mat of another depth, channel
// count or a non-continuous one, naming `operation`.
pybind11::array toArray(cv::Mat&& image, const std::string& operation);

// The capsule at the end of `array`'s chain of bases when it is one of this
// module's; nullptr otherwise.
FrameBuffer* frameBufferBehind(const pybind11::array& array);

// True when `array` views the whole of buffer.image with its shape and dtype.
// Only while the buffer is not lent to another grab.
bool viewsWhole(const FrameBuffer& buffer, const pybind11::array& array);

}  // namespace tevrapy
