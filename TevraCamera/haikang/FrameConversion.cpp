// What happens to a frame between the camera library and the host's cv::Mat.
// Mono8 is one copy. RGB8 is one pass that exchanges red and blue in the
// library's buffer and writes the exchanged pixels into the image at once.

#include "haikang/FrameConversion.h"

#include <cstring>

#include "haikang/RedBlueSwapKernel.h"
#include "log/LogLine.h"

namespace tevra {

#if defined(__x86_64__) || defined(__i386__)
void swapRedBlueCopyAvx2(std::uint8_t* buffer, std::uint8_t* copy, std::size_t pixels);
#endif

namespace {

typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

using SwapFunction = void (*)(std::uint8_t*, std::uint8_t*, std::size_t);

SwapFunction chooseSwap() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) return swapRedBlueCopyAvx2;
#endif
    return swapRedBlueCopyKernel<Bytes16>;
}

struct FrameLayout {
    int type;
    std::size_t bytesPerPixel;
};

bool layoutOf(std::uint32_t pixelType, FrameLayout& layout) {
    switch (pixelType) {
        case CAM_PIXEL_MONO8: layout = {CV_8UC1, 1}; return true;
        case CAM_PIXEL_RGB8: layout = {CV_8UC3, 3}; return true;
        default: return false;
    }
}

}  // namespace

void swapRedBlueCopy(std::uint8_t* buffer, std::uint8_t* copy, std::size_t pixels) {
    static const SwapFunction swap = chooseSwap();
    swap(buffer, copy, pixels);
}

bool canReuse(const cv::Mat& image, int rows, int cols, int type) {
    // A matrix shared with another cv::Mat (refcount above 1) or wrapping memory
    // it does not own (no UMatData) is never written: it gets a fresh buffer.
    return image.u != nullptr && image.u->refcount == 1 && image.dims == 2 && image.rows == rows &&
           image.cols == cols && image.type() == type && image.isContinuous();
}

Status convertFrame(const frameOut& record, cv::Mat& image) {
    FrameLayout layout{};
    if (!layoutOf(record.pixelType, layout)) {
        logLine(LogLevel::Warning, "unsupported pixel format\n");
        return TevraCamera::FRAME_UNCONVERTIBLE;
    }
    if (record.buffer == nullptr || record.width == 0 || record.height == 0) {
        logLine(LogLevel::Warning, "unusable frame: buffer %s, width %u, height %u\n",
                record.buffer == nullptr ? "null" : "set", static_cast<unsigned>(record.width),
                static_cast<unsigned>(record.height));
        return TevraCamera::FRAME_UNCONVERTIBLE;
    }
    const std::size_t pixels = std::size_t{record.width} * std::size_t{record.height};
    const std::size_t bytes = pixels * layout.bytesPerPixel;
    if (record.frameLength < bytes) {
        logLine(LogLevel::Warning, "frame buffer too short: %llu bytes for %ux%u\n",
                static_cast<unsigned long long>(record.frameLength), static_cast<unsigned>(record.width),
                static_cast<unsigned>(record.height));
        return TevraCamera::FRAME_UNCONVERTIBLE;
    }

    const int rows = record.height;
    const int cols = record.width;
    if (!canReuse(image, rows, cols, layout.type)) image = cv::Mat(rows, cols, layout.type);

    if (layout.type == CV_8UC1) {
        std::memcpy(image.data, record.buffer, bytes);
    } else {
        swapRedBlueCopy(record.buffer, image.data, pixels);
    }
    return TevraCamera::OK;
}

}  // namespace tevra
