#pragma once

// A slow reference of the frame conversion, written out pixel by pixel from
// the formats' definitions (not taken from the library), for the fuzzers that
// hold the library's images to it. Bayer mosaics go through OpenCV's bilinear
// demosaicing, which the library promises to match (its vector kernel within
// 1); YUV 4:2:2 is computed in double (the library's fixed point is within 1).

#include <cmath>
#include <cstdint>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "FrameFormats.h"

namespace referenceconversion {

using frameformats::Format;

inline int bayerCode(std::uint32_t pixelType) {
    switch (pixelType) {
        case CAM_PIXEL_BAYERRG8:
        case CAM_PIXEL_BAYERRG10:
        case CAM_PIXEL_BAYERRG12:
        case CAM_PIXEL_BAYERRG16: return cv::COLOR_BayerRGGB2BGR;
        case CAM_PIXEL_BAYERGR8:
        case CAM_PIXEL_BAYERGR10:
        case CAM_PIXEL_BAYERGR12:
        case CAM_PIXEL_BAYERGR16: return cv::COLOR_BayerGRBG2BGR;
        case CAM_PIXEL_BAYERGB8:
        case CAM_PIXEL_BAYERGB10:
        case CAM_PIXEL_BAYERGB12:
        case CAM_PIXEL_BAYERGB16: return cv::COLOR_BayerGBRG2BGR;
        case CAM_PIXEL_BAYERBG8:
        case CAM_PIXEL_BAYERBG10:
        case CAM_PIXEL_BAYERBG12:
        case CAM_PIXEL_BAYERBG16: return cv::COLOR_BayerBGGR2BGR;
        default: return -1;
    }
}

// Value `index` of a little-endian bit stream of `bits`-bit values.
inline std::uint16_t streamValue(const std::uint8_t* bytes, std::size_t index, unsigned bits) {
    unsigned value = 0;
    for (unsigned bit = 0; bit < bits; ++bit) {
        const std::size_t at = index * bits + bit;
        value |= ((bytes[at / 8] >> (at % 8)) & 1u) << bit;
    }
    return static_cast<std::uint16_t>(value);
}

// Mono12Packed: byte 0 and byte 2 of each 3-byte pair are the values' high 8
// bits, byte 1 their low 4 bits, the first value's in its low half.
inline std::uint16_t packed12Value(const std::uint8_t* bytes, std::size_t index) {
    const std::uint8_t* pair = bytes + index / 2 * 3;
    if (index % 2 == 0) return static_cast<std::uint16_t>((pair[0] << 4) | (pair[1] & 0x0F));
    return static_cast<std::uint16_t>((pair[2] << 4) | (pair[1] >> 4));
}

inline std::uint8_t clampByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
}

// The reference image of a frame that fits its buffer, or false when the
// frame cannot be converted (OpenCV refuses a mosaic that small).
inline bool referenceImage(const Format& format, const std::uint8_t* bytes, int rows, int cols, cv::Mat& out) {
    const std::size_t pixels = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    out.create(rows, cols, format.imageType);
    const int code = bayerCode(format.pixelType);
    if (code >= 0) {
        const int depth = format.frameBits == 8 ? CV_8U : CV_16U;
        cv::Mat mosaic(rows, cols, CV_MAKETYPE(depth, 1));
        std::memcpy(mosaic.data, bytes, mosaic.total() * mosaic.elemSize());
        try {
            cv::cvtColor(mosaic, out, code);
        } catch (const cv::Exception&) {
            return false;
        }
        return true;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        auto* words = reinterpret_cast<std::uint16_t*>(out.data);
        switch (format.pixelType) {
            case CAM_PIXEL_MONO8: out.data[i] = bytes[i]; break;
            case CAM_PIXEL_MONO10:
            case CAM_PIXEL_MONO12:
            case CAM_PIXEL_MONO16: words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); break;
            case CAM_PIXEL_MONO10P: words[i] = streamValue(bytes, i, 10); break;
            case CAM_PIXEL_MONO12P: words[i] = streamValue(bytes, i, 12); break;
            case CAM_PIXEL_MONO12PACKED: words[i] = packed12Value(bytes, i); break;
            case CAM_PIXEL_RGB8:
            case CAM_PIXEL_BGR8: {
                const bool swap = format.pixelType == CAM_PIXEL_RGB8;
                out.data[3 * i] = bytes[3 * i + (swap ? 2 : 0)];
                out.data[3 * i + 1] = bytes[3 * i + 1];
                out.data[3 * i + 2] = bytes[3 * i + (swap ? 0 : 2)];
                break;
            }
            default: {  // YUV 4:2:2, full-range BT.601
                const std::uint8_t* pair = bytes + i / 2 * 4;
                const bool uyvy = format.pixelType == CAM_PIXEL_YUV422_8_UYVY;
                const double y = pair[(uyvy ? 1 : 0) + (i % 2) * 2];
                const double u = pair[uyvy ? 0 : 1] - 128.0;
                const double v = pair[uyvy ? 2 : 3] - 128.0;
                out.data[3 * i] = clampByte(y + 1.772 * u);
                out.data[3 * i + 1] = clampByte(y - 0.344136 * u - 0.714136 * v);
                out.data[3 * i + 2] = clampByte(y + 1.402 * v);
                break;
            }
        }
    }
    return true;
}

// Whether the library's image of this format may differ from the reference by
// 1 (`vector`: the vector kernels ran).
inline bool approximate(const Format& format, bool vector) {
    return format.pixelType == CAM_PIXEL_YUV422_8 || format.pixelType == CAM_PIXEL_YUV422_8_UYVY ||
           (vector && bayerCode(format.pixelType) >= 0 && format.frameBits == 8);
}

}  // namespace referenceconversion
