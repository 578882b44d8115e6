// The frame fuzzer's own table of converted formats, held to the conversion's
// table: both list the same pixel types with the same image types and frame
// bits, so that a format added to one cannot be forgotten in the other. The
// fuzzer's remaining columns are checked against what the conversion does.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "CameraFixture.h"
#include "FrameFormats.h"
#include "FrameRecordOf.h"
#include "haikang/conversion/FrameConversion.h"

using frameformats::kFormats;
using tevra::ConvertedFormat;
using tevra::convertedFormats;

namespace {

std::string nameOf(std::uint32_t type) {
    const char* name = camPixelFormatName(type);
    return name != nullptr ? name : "unknown type " + std::to_string(type);
}

}  // namespace

TEST(FuzzerFormatsTest, FuzzerTableListsWhatTheConversionConverts) {
    std::map<std::uint32_t, ConvertedFormat> library;
    for (const ConvertedFormat& format : convertedFormats()) {
        EXPECT_TRUE(library.emplace(format.pixelType, format).second) << nameOf(format.pixelType) << " twice";
    }
    std::map<std::uint32_t, frameformats::Format> fuzzer;
    for (const frameformats::Format& format : kFormats) {
        EXPECT_TRUE(fuzzer.emplace(format.pixelType, format).second) << nameOf(format.pixelType) << " twice";
    }

    for (const auto& [type, format] : library) {
        const auto found = fuzzer.find(type);
        if (found == fuzzer.end()) {
            ADD_FAILURE() << nameOf(type) << " is converted but missing from the fuzzer's table";
            continue;
        }
        EXPECT_EQ(found->second.imageType, format.imageType) << nameOf(type);
        EXPECT_EQ(found->second.frameBits, format.frameBits) << nameOf(type);
    }
    for (const auto& [type, format] : fuzzer) {
        EXPECT_EQ(library.count(type), 1u) << nameOf(type) << " is in the fuzzer's table but not converted";
    }
}

// An odd width fails exactly for the formats the fuzzer marks even-width only;
// a constant frame of a format it marks copied gives the same bytes back.
TEST(FuzzerFormatsTest, FuzzerFlagsMatchTheConversion) {
    LogCapture log;
    for (const frameformats::Format& format : kFormats) {
        for (const int width : {3, 4}) {
            const int height = 2;
            std::vector<std::uint8_t> bytes((width * height * format.frameBits + 7) / 8, 0x5A);
            cv::Mat image;
            const Status status = tevra::convertFrame(frameOf(bytes, format.pixelType, width, height), image);
            const bool odd = width % 2 != 0;
            if (odd && format.evenWidthOnly) {
                EXPECT_EQ(status, TevraCamera::FRAME_UNCONVERTIBLE) << nameOf(format.pixelType) << " width " << width;
                continue;
            }
            ASSERT_EQ(status, TevraCamera::OK) << nameOf(format.pixelType) << " width " << width;
            ASSERT_EQ(image.type(), format.imageType) << nameOf(format.pixelType);
            if (!format.bytesCopied) continue;
            const std::vector<std::uint8_t> out(image.datastart, image.dataend);
            EXPECT_EQ(out, std::vector<std::uint8_t>(out.size(), 0x5A)) << nameOf(format.pixelType);
        }
    }
}
