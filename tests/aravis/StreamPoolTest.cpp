// The size of an Aravis stream's buffer pool: frames of one second at the
// camera's rate, at least 8, within the memory bound; and the bound's
// environment value, refused unless a whole number of mebibytes in range.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "StreamPool.h"

namespace {

using camsdk::aravis::parsePoolMiB;
using camsdk::aravis::poolSizeFor;

constexpr std::uint64_t kMiB = 1u << 20;

TEST(StreamPool, FollowsTheFrameRateWithinTheMemoryBound) {
    struct Case {
        double framesPerSecond;
        std::uint64_t payloadBytes;
        std::uint64_t boundBytes;
        std::size_t expected;
        const char* why;
    };
    const Case cases[] = {
        {30, kMiB, 512 * kMiB, 30, "a second at 30 fps"},
        {100, kMiB, 512 * kMiB, 100, "a second at 100 fps"},
        {100.2, kMiB, 512 * kMiB, 101, "rounded up"},
        {5, kMiB, 512 * kMiB, 8, "never fewer than 8 within the bound"},
        {0, kMiB, 512 * kMiB, 8, "unknown rate: the smallest pool"},
        {-3, kMiB, 512 * kMiB, 8, "a negative rate is unknown"},
        {std::numeric_limits<double>::quiet_NaN(), kMiB, 512 * kMiB, 8, "NaN is unknown"},
        {std::numeric_limits<double>::infinity(), kMiB, 512 * kMiB, 8, "an endless rate is unknown"},
        {2000, 1, 512 * kMiB, 1024, "a very high rate stops at the largest pool"},
        {100, 20 * kMiB, 512 * kMiB, 25, "the bound holds 25 frames of 20 MiB"},
        {100, 300 * kMiB, 512 * kMiB, 2, "a bound smaller than two frames still gives two"},
        {30, 0, 512 * kMiB, 30, "no payload size: the rate alone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(poolSizeFor(c.framesPerSecond, c.payloadBytes, c.boundBytes), c.expected) << c.why;
    }
}

TEST(StreamPool, BoundVariableTakesWholeMebibytesInRange) {
    struct Case {
        const char* text;
        bool accepted;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"512", true, 512},         {"1", true, 1},
        {"1048576", true, 1048576}, {"0", false, 0},
        {"1048577", false, 0},      {"", false, 0},
        {"-5", false, 0},           {"64MB", false, 0},
        {" 64", false, 0},          {"99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t value = 7;
        EXPECT_EQ(parsePoolMiB(c.text, value), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(value, c.accepted ? c.value : 7u) << "'" << c.text << "'";
    }
    std::uint64_t untouched = 7;
    EXPECT_FALSE(parsePoolMiB(nullptr, untouched));
}

}  // namespace
