// What happens to a frame between the camera library and the host's cv::Mat:
// the table below gives, for every pixel type we convert, the image type, the
// bits each pixel takes in the frame (the length check) and the conversion.
// Every conversion reads the library's buffer and writes the image alone.
//   copy       Mono8, Mono10/12/16 (16-bit containers, values as sent), BGR8
//   swap       RGB8: red and blue exchanged on the way into the image
//   unpack     Mono10p, Mono12p, Mono12Packed into 16-bit values
//   demosaic   Bayer 8-bit into CV_8UC3, Bayer 10/12/16-bit into CV_16UC3, BGR
//   yuv        YUV422_8 and YUV422_8_UYVY into CV_8UC3 BGR (even widths only)
// Frames are dense: the pixels of each row follow the last row's at once, and
// the packed formats are one bit stream over the whole frame.

#include "haikang/conversion/FrameConversion.h"

#include <cstring>

#include "haikang/conversion/BayerDemosaic.h"
#include "haikang/conversion/MonoUnpack.h"
#include "haikang/conversion/RedBlueSwap.h"
#include "haikang/conversion/Yuv422Conversion.h"
#include "log/LogLine.h"

namespace tevra {
namespace {

enum class Conversion { Copy, SwapRedBlue, Unpack10p, Unpack12p, Unpack12Packed, Demosaic, Yuyv, Uyvy };

struct FormatRule {
    std::uint32_t pixelType;
    int imageType;
    unsigned frameBits;  // bits per pixel in the frame
    Conversion conversion;
    BayerLayout layout;  // Demosaic only
};

constexpr FormatRule kRules[] = {
    {CAM_PIXEL_MONO8, CV_8UC1, 8, Conversion::Copy, {}},
    {CAM_PIXEL_MONO10, CV_16UC1, 16, Conversion::Copy, {}},
    {CAM_PIXEL_MONO12, CV_16UC1, 16, Conversion::Copy, {}},
    {CAM_PIXEL_MONO16, CV_16UC1, 16, Conversion::Copy, {}},
    {CAM_PIXEL_MONO10P, CV_16UC1, 10, Conversion::Unpack10p, {}},
    {CAM_PIXEL_MONO12P, CV_16UC1, 12, Conversion::Unpack12p, {}},
    {CAM_PIXEL_MONO12PACKED, CV_16UC1, 12, Conversion::Unpack12Packed, {}},
    {CAM_PIXEL_RGB8, CV_8UC3, 24, Conversion::SwapRedBlue, {}},
    {CAM_PIXEL_BGR8, CV_8UC3, 24, Conversion::Copy, {}},
    {CAM_PIXEL_BAYERRG8, CV_8UC3, 8, Conversion::Demosaic, BayerLayout::Rggb},
    {CAM_PIXEL_BAYERGR8, CV_8UC3, 8, Conversion::Demosaic, BayerLayout::Grbg},
    {CAM_PIXEL_BAYERGB8, CV_8UC3, 8, Conversion::Demosaic, BayerLayout::Gbrg},
    {CAM_PIXEL_BAYERBG8, CV_8UC3, 8, Conversion::Demosaic, BayerLayout::Bggr},
    {CAM_PIXEL_BAYERRG10, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Rggb},
    {CAM_PIXEL_BAYERGR10, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Grbg},
    {CAM_PIXEL_BAYERGB10, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Gbrg},
    {CAM_PIXEL_BAYERBG10, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Bggr},
    {CAM_PIXEL_BAYERRG12, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Rggb},
    {CAM_PIXEL_BAYERGR12, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Grbg},
    {CAM_PIXEL_BAYERGB12, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Gbrg},
    {CAM_PIXEL_BAYERBG12, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Bggr},
    {CAM_PIXEL_BAYERRG16, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Rggb},
    {CAM_PIXEL_BAYERGR16, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Grbg},
    {CAM_PIXEL_BAYERGB16, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Gbrg},
    {CAM_PIXEL_BAYERBG16, CV_16UC3, 16, Conversion::Demosaic, BayerLayout::Bggr},
    {CAM_PIXEL_YUV422_8, CV_8UC3, 16, Conversion::Yuyv, {}},
    {CAM_PIXEL_YUV422_8_UYVY, CV_8UC3, 16, Conversion::Uyvy, {}},
};

const FormatRule* ruleOf(std::uint32_t pixelType) {
    for (const auto& rule : kRules) {
        if (rule.pixelType == pixelType) return &rule;
    }
    return nullptr;
}

const char* nameOf(std::uint32_t pixelType) {
    const char* name = camPixelFormatName(pixelType);
    return name != nullptr ? name : "unknown";
}

// Whether the frame can be read as `rule` says, logging why not.
bool frameFits(const frameOut& record, const FormatRule& rule) {
    if (record.buffer == nullptr || record.width == 0 || record.height == 0) {
        logLine(LogLevel::Warning, "unusable frame (%s): buffer %s, width %u, height %u\n", nameOf(record.pixelType),
                record.buffer == nullptr ? "null" : "set", static_cast<unsigned>(record.width),
                static_cast<unsigned>(record.height));
        return false;
    }
    if ((rule.conversion == Conversion::Yuyv || rule.conversion == Conversion::Uyvy) && record.width % 2 != 0) {
        logLine(LogLevel::Warning, "%s frame of odd width %u: its pixel pairs would cross rows\n",
                nameOf(record.pixelType), static_cast<unsigned>(record.width));
        return false;
    }
    // At most 65535 * 65535 * 24 bits: no overflow in 64 bits.
    const std::uint64_t pixels = std::uint64_t{record.width} * record.height;
    const std::uint64_t needed = (pixels * rule.frameBits + 7) / 8;
    if (record.frameLength < needed) {
        logLine(LogLevel::Warning, "frame buffer too short: %llu bytes for %ux%u %s, which needs %llu\n",
                static_cast<unsigned long long>(record.frameLength), static_cast<unsigned>(record.width),
                static_cast<unsigned>(record.height), nameOf(record.pixelType),
                static_cast<unsigned long long>(needed));
        return false;
    }
    return true;
}

std::uint16_t* wordsOf(cv::Mat& image) { return reinterpret_cast<std::uint16_t*>(image.data); }

}  // namespace

std::vector<ConvertedFormat> convertedFormats() {
    std::vector<ConvertedFormat> formats;
    for (const auto& rule : kRules) formats.push_back({rule.pixelType, rule.imageType, rule.frameBits});
    return formats;
}

bool canReuse(const cv::Mat& image, int rows, int cols, int type) {
    // Written only when the host owns the buffer outright: a cv::Mat that shares
    // it with another cv::Mat (refcount above 1), that a UMat also refers to
    // (urefcount: e.g. UMat::getMat, whose refcount is still 1), that came from
    // an allocator other than OpenCV's own for cv::Mat, or that wraps memory it
    // does not own (no UMatData) gets a fresh buffer.
    const cv::UMatData* data = image.u;
    if (data == nullptr || data->refcount != 1 || data->urefcount != 0) return false;
    const cv::MatAllocator* allocator = data->currAllocator;
    if (allocator != cv::Mat::getStdAllocator() && allocator != cv::Mat::getDefaultAllocator()) return false;
    return image.dims == 2 && image.rows == rows && image.cols == cols && image.type() == type && image.isContinuous();
}

Status convertFrame(const frameOut& record, cv::Mat& image) {
    const FormatRule* rule = ruleOf(record.pixelType);
    if (rule == nullptr) {
        // The warning's text is fixed; which type it was follows at debug level.
        logLine(LogLevel::Warning, "unsupported pixel format\n");
        logLine(LogLevel::Debug, "pixel type 0x%08x (%s) has no conversion\n", static_cast<unsigned>(record.pixelType),
                nameOf(record.pixelType));
        return TevraCamera::FRAME_UNCONVERTIBLE;
    }
    if (!frameFits(record, *rule)) return TevraCamera::FRAME_UNCONVERTIBLE;

    const int rows = record.height;
    const int cols = record.width;
    const std::size_t pixels = std::size_t{record.width} * std::size_t{record.height};
    if (!canReuse(image, rows, cols, rule->imageType)) image = cv::Mat(rows, cols, rule->imageType);
    const std::uint8_t* from = record.buffer;

    switch (rule->conversion) {
        case Conversion::Copy: std::memcpy(image.data, from, pixels * image.elemSize()); break;
        case Conversion::SwapRedBlue: swapRedBlue(from, image.data, pixels); break;
        case Conversion::Unpack10p: unpackMono10p(from, wordsOf(image), pixels); break;
        case Conversion::Unpack12p: unpackMono12p(from, wordsOf(image), pixels); break;
        case Conversion::Unpack12Packed: unpackMono12Packed(from, wordsOf(image), pixels); break;
        case Conversion::Demosaic:
            if (!demosaicBayer(from, rows, cols, CV_MAT_DEPTH(rule->imageType), rule->layout, image)) {
                return TevraCamera::FRAME_UNCONVERTIBLE;
            }
            break;
        case Conversion::Yuyv: convertYuv422(from, image.data, pixels / 2, Yuv422Order::Yuyv); break;
        case Conversion::Uyvy: convertYuv422(from, image.data, pixels / 2, Yuv422Order::Uyvy); break;
    }
    return TevraCamera::OK;
}

}  // namespace tevra
