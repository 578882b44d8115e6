// The stream's own checks, as tables: the frame against the camera's
// settings, the block id window (wrap, id 0, strangers, a camera that
// jumped), the highest packet id a payload needs, and the heartbeat setting.

#include <gtest/gtest.h>

#include <vector>

#include "AravisHeartbeat.h"
#include "FrameCheck.h"
#include "StreamFilter.h"

namespace tevratest {
namespace {

using camsdk::aravis::BlockWindow;
using camsdk::aravis::ExpectedFrame;
using Verdict = BlockWindow::Verdict;

TEST(FrameMismatch, OnlyTheCamerasGeometryAndFormatPass) {
    const ExpectedFrame expected{160, 120, 0x01080001};
    struct Case {
        std::uint32_t width, height, format;
        bool matches;
    };
    const Case cases[] = {
        {160, 120, 0x01080001, true},  {16, 16, 0x01080001, false},   {160, 121, 0x01080001, false},
        {159, 120, 0x01080001, false}, {160, 120, 0x02180014, false}, {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camsdk::aravis::frameMismatch(expected, c.width, c.height, c.format) == nullptr, c.matches)
            << c.width << "x" << c.height << " " << std::hex << c.format;
    }
    // A field the camera could not report is not checked.
    EXPECT_EQ(camsdk::aravis::frameMismatch(ExpectedFrame{160, 120, 0}, 160, 120, 0x02180014), nullptr);
}

struct WindowCase {
    const char* label;
    std::vector<std::uint64_t> ids;
    std::vector<Verdict> verdicts;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.label; }

constexpr Verdict A = Verdict::Accepted;
constexpr Verdict Z = Verdict::IdZero;
constexpr Verdict O = Verdict::OutsideWindow;

const WindowCase kWindowCases[] = {
    {"InOrder", {1, 2, 3, 4}, {A, A, A, A}},
    {"IdZeroNeverEvenFirst", {0, 5, 0, 6}, {Z, A, Z, A}},
    {"FramesLostOnTheWay", {10, 12, 500, 1524}, {A, A, A, A}},
    {"BeyondTheWindow", {10, 10 + BlockWindow::kBlockWindow + 1, 11}, {A, O, A}},
    {"RepeatedAndLate", {10, 10, 9, 11}, {A, O, O, A}},
    {"SixteenBitWrapSkipsZero", {65534, 65535, 1, 2}, {A, A, A, A}},
    {"WrapWithLoss", {65530, 3}, {A, A}},
    {"ForeignIdsInterleaved", {100, 40000, 101, 40000, 102, 7, 103}, {A, O, A, O, A, O, A}},
    {"ExtendedIds", {1ull << 40, (1ull << 40) + 1, 5}, {A, A, O}},
    {"CameraThatJumpedIsFollowedAfterARun", {100, 30000, 30001, 30002, 30003, 30004}, {A, O, O, O, A, A}},
    {"StrangersRunBrokenByTheCamera", {100, 30000, 101, 30001, 102, 30002, 103, 30003}, {A, O, A, O, A, O, A, O}},
};

class BlockWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(BlockWindowTest, AcceptsWhatFollowsTheStream) {
    const WindowCase& c = GetParam();
    ASSERT_EQ(c.ids.size(), c.verdicts.size());
    BlockWindow window;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        EXPECT_EQ(window.check(c.ids[i]), c.verdicts[i]) << "id " << c.ids[i] << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, BlockWindowTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.label; });

TEST(HighestPacketId, CountsLeaderDataPacketsAndTrailer) {
    struct Case {
        std::uint32_t packetSize;
        std::uint64_t payload;
        std::uint32_t highest;
    };
    const Case cases[] = {
        {1500, 19200, 15},           // 14 packets of 1452 bytes
        {1500, 1452, 2},             // one packet exactly
        {1500, 1453, 3},             // one byte more
        {9000, 2448 * 2048, 562},    // 561 packets of 8952 bytes, the last one short
        {576, 1, 2},                 // the smallest packets
        {48, 100, 0},                // no room for a header: no stream
        {49, 1ull << 40, 0xFFFFFF},  // bounded by the 24-bit id
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camsdk::aravis::highestPacketId(c.packetSize, c.payload), c.highest)
            << c.packetSize << " " << c.payload;
    }
}

TEST(HeartbeatSetting, AcceptsWholeMillisecondsInRange) {
    struct Case {
        const char* text;
        bool accepted;
        unsigned value;
    };
    const Case cases[] = {
        {"600", true, 600}, {"500", true, 500}, {"60000", true, 60000}, {"499", false, 0},  {"60001", false, 0},
        {"", false, 0},     {"1s", false, 0},   {"-700", false, 0},     {" 700", false, 0}, {"4294967897", false, 0},
    };
    for (const Case& c : cases) {
        unsigned value = 0;
        EXPECT_EQ(camsdk::aravis::parseHeartbeatMs(c.text, value), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    unsigned untouched = 0;
    EXPECT_FALSE(camsdk::aravis::parseHeartbeatMs(nullptr, untouched));
}

}  // namespace
}  // namespace tevratest
