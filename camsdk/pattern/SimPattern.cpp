// The simulated cameras' test patterns (see SimPattern.h): every format is
// derived from two base patterns, the Mono value (x + 2y) and the RGB8 triple
// (x, y, x + y), so that a host's check needs only those two formulas.

#include "SimPattern.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tevracamsdk/PixelFormats.h"

namespace camsdk::sim {
namespace {

enum class Kind { Mono8, Mono16Bit, MonoPacked, Mono12Packed, Rgb, Bgr, Bayer8, Bayer16Bit, Yuv422 };

enum Colour : std::uint8_t { kRed = 0, kGreen = 1, kBlue = 2 };

struct Pattern {
    Kind kind;
    unsigned bits;     // significant bits of each value
    Colour sites[4];   // Bayer: the top-left 2x2, row by row
    bool chromaFirst;  // YUV 4:2:2: U Y0 V Y1 rather than Y0 U Y1 V
};

bool patternOf(std::uint32_t pixelType, Pattern& pattern) {
    switch (pixelType) {
        case CAM_PIXEL_MONO8: pattern = {Kind::Mono8, 8, {}, false}; return true;
        case CAM_PIXEL_MONO10: pattern = {Kind::Mono16Bit, 10, {}, false}; return true;
        case CAM_PIXEL_MONO12: pattern = {Kind::Mono16Bit, 12, {}, false}; return true;
        case CAM_PIXEL_MONO16: pattern = {Kind::Mono16Bit, 16, {}, false}; return true;
        case CAM_PIXEL_MONO10P: pattern = {Kind::MonoPacked, 10, {}, false}; return true;
        case CAM_PIXEL_MONO12P: pattern = {Kind::MonoPacked, 12, {}, false}; return true;
        case CAM_PIXEL_MONO12PACKED: pattern = {Kind::Mono12Packed, 12, {}, false}; return true;
        case CAM_PIXEL_RGB8: pattern = {Kind::Rgb, 8, {}, false}; return true;
        case CAM_PIXEL_BGR8: pattern = {Kind::Bgr, 8, {}, false}; return true;
        case CAM_PIXEL_YUV422_8: pattern = {Kind::Yuv422, 8, {}, false}; return true;
        case CAM_PIXEL_YUV422_8_UYVY: pattern = {Kind::Yuv422, 8, {}, true}; return true;
        default: break;
    }
    struct BayerEntry {
        std::uint32_t code;
        Kind kind;
        unsigned bits;
        Colour sites[4];
    };
    static constexpr BayerEntry kBayer[] = {
        {CAM_PIXEL_BAYERRG8, Kind::Bayer8, 8, {kRed, kGreen, kGreen, kBlue}},
        {CAM_PIXEL_BAYERGR8, Kind::Bayer8, 8, {kGreen, kRed, kBlue, kGreen}},
        {CAM_PIXEL_BAYERGB8, Kind::Bayer8, 8, {kGreen, kBlue, kRed, kGreen}},
        {CAM_PIXEL_BAYERBG8, Kind::Bayer8, 8, {kBlue, kGreen, kGreen, kRed}},
        {CAM_PIXEL_BAYERRG10, Kind::Bayer16Bit, 10, {kRed, kGreen, kGreen, kBlue}},
        {CAM_PIXEL_BAYERGR10, Kind::Bayer16Bit, 10, {kGreen, kRed, kBlue, kGreen}},
        {CAM_PIXEL_BAYERGB10, Kind::Bayer16Bit, 10, {kGreen, kBlue, kRed, kGreen}},
        {CAM_PIXEL_BAYERBG10, Kind::Bayer16Bit, 10, {kBlue, kGreen, kGreen, kRed}},
        {CAM_PIXEL_BAYERRG12, Kind::Bayer16Bit, 12, {kRed, kGreen, kGreen, kBlue}},
        {CAM_PIXEL_BAYERGR12, Kind::Bayer16Bit, 12, {kGreen, kRed, kBlue, kGreen}},
        {CAM_PIXEL_BAYERGB12, Kind::Bayer16Bit, 12, {kGreen, kBlue, kRed, kGreen}},
        {CAM_PIXEL_BAYERBG12, Kind::Bayer16Bit, 12, {kBlue, kGreen, kGreen, kRed}},
        {CAM_PIXEL_BAYERRG16, Kind::Bayer16Bit, 16, {kRed, kGreen, kGreen, kBlue}},
        {CAM_PIXEL_BAYERGR16, Kind::Bayer16Bit, 16, {kGreen, kRed, kBlue, kGreen}},
        {CAM_PIXEL_BAYERGB16, Kind::Bayer16Bit, 16, {kGreen, kBlue, kRed, kGreen}},
        {CAM_PIXEL_BAYERBG16, Kind::Bayer16Bit, 16, {kBlue, kGreen, kGreen, kRed}},
    };
    for (const auto& entry : kBayer) {
        if (entry.code == pixelType) {
            pattern = {entry.kind, entry.bits, {}, false};
            std::copy(std::begin(entry.sites), std::end(entry.sites), pattern.sites);
            return true;
        }
    }
    return false;
}

std::uint32_t monoValue(unsigned x, unsigned y, unsigned bits) {
    return (x + 2 * y) & ((std::uint32_t{1} << bits) - 1);
}

std::uint8_t rgbValue(unsigned x, unsigned y, Colour colour) {
    switch (colour) {
        case kRed: return static_cast<std::uint8_t>(x);
        case kGreen: return static_cast<std::uint8_t>(y);
        case kBlue: break;
    }
    return static_cast<std::uint8_t>(x + y);
}

std::uint8_t* putLittleEndian16(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    return out + 2;
}

std::uint8_t toByte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// One pixel pair of the RGB8 pattern in full-range BT.601: Y of each pixel, U
// and V of the pair's mean colour.
void putYuvPair(std::uint8_t*& out, unsigned x, unsigned y, bool chromaFirst) {
    double luma[2];
    double red = 0, green = 0, blue = 0;
    for (unsigned i = 0; i < 2; ++i) {
        const double r = rgbValue(x + i, y, kRed), g = rgbValue(x + i, y, kGreen), b = rgbValue(x + i, y, kBlue);
        luma[i] = 0.299 * r + 0.587 * g + 0.114 * b;
        red += r / 2;
        green += g / 2;
        blue += b / 2;
    }
    const std::uint8_t u = toByte(128.0 - 0.168736 * red - 0.331264 * green + 0.5 * blue);
    const std::uint8_t v = toByte(128.0 + 0.5 * red - 0.418688 * green - 0.081312 * blue);
    const std::uint8_t y0 = toByte(luma[0]), y1 = toByte(luma[1]);
    if (chromaFirst) {
        *out++ = u, *out++ = y0, *out++ = v, *out++ = y1;
    } else {
        *out++ = y0, *out++ = u, *out++ = y1, *out++ = v;
    }
}

// Appends `bits` bits of `value` to a little-endian stream, least significant
// bit first; `pending` holds the bits not yet written as a whole byte.
struct BitWriter {
    std::uint8_t* out;
    std::uint32_t pending = 0;
    unsigned pendingBits = 0;

    void put(std::uint32_t value, unsigned bits) {
        pending |= value << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            *out++ = static_cast<std::uint8_t>(pending);
            pending >>= 8;
            pendingBits -= 8;
        }
    }
    void flush() {
        if (pendingBits > 0) *out++ = static_cast<std::uint8_t>(pending);
        pendingBits = 0;
    }
};

}  // namespace

std::uint64_t patternBytes(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height) {
    Pattern pattern{};
    if (!patternOf(pixelType, pattern) || width == 0 || height == 0) return 0;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    switch (pattern.kind) {
        case Kind::Mono8:
        case Kind::Bayer8: return pixels;
        case Kind::Mono16Bit:
        case Kind::Bayer16Bit: return 2 * pixels;
        case Kind::Yuv422: return width % 2 == 0 ? 2 * pixels : 0;
        case Kind::MonoPacked:
        case Kind::Mono12Packed: return (pixels * pattern.bits + 7) / 8;
        case Kind::Rgb:
        case Kind::Bgr: return 3 * pixels;
    }
    return 0;
}

bool renderPattern(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height, std::uint8_t* out) {
    Pattern pattern{};
    if (out == nullptr || patternBytes(pixelType, width, height) == 0 || !patternOf(pixelType, pattern)) return false;
    std::uint8_t* const start = out;
    BitWriter packed{out};
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const Colour site = pattern.sites[(y % 2) * 2 + x % 2];
            switch (pattern.kind) {
                case Kind::Mono8: *out++ = static_cast<std::uint8_t>(monoValue(x, y, 8)); break;
                case Kind::Mono16Bit: out = putLittleEndian16(out, monoValue(x, y, pattern.bits)); break;
                case Kind::MonoPacked: packed.put(monoValue(x, y, pattern.bits), pattern.bits); break;
                case Kind::Mono12Packed: {
                    // Pairs: byte 0 the first value's high 8 bits, byte 1 the two
                    // low nibbles (first in the low half), byte 2 the second
                    // value's high 8 bits. A last unpaired value takes 2 bytes.
                    const std::uint32_t value = monoValue(x, y, 12);
                    const std::uint64_t index = std::uint64_t{y} * width + x;
                    std::uint8_t* pair = start + (index / 2) * 3;
                    if (index % 2 == 0) {
                        pair[0] = static_cast<std::uint8_t>(value >> 4);
                        pair[1] = static_cast<std::uint8_t>(value & 0x0F);
                    } else {
                        pair[1] = static_cast<std::uint8_t>(pair[1] | (value & 0x0F) << 4);
                        pair[2] = static_cast<std::uint8_t>(value >> 4);
                    }
                    break;
                }
                case Kind::Rgb:
                    *out++ = rgbValue(x, y, kRed), *out++ = rgbValue(x, y, kGreen), *out++ = rgbValue(x, y, kBlue);
                    break;
                case Kind::Bgr:
                    *out++ = rgbValue(x, y, kBlue), *out++ = rgbValue(x, y, kGreen), *out++ = rgbValue(x, y, kRed);
                    break;
                case Kind::Bayer8: *out++ = rgbValue(x, y, site); break;
                case Kind::Bayer16Bit:
                    out = putLittleEndian16(out, std::uint32_t{rgbValue(x, y, site)} << (pattern.bits - 8));
                    break;
                case Kind::Yuv422:
                    if (x % 2 == 0) putYuvPair(out, x, y, pattern.chromaFirst);
                    break;
            }
        }
    }
    packed.flush();
    return true;
}

}  // namespace camsdk::sim
