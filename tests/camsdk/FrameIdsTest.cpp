// Frame ids as streams lend them (FrameIds.h): 16-bit block ids unwrapped to
// 64 bits, and the ids skipped between lent frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FrameIds.h"

namespace {

using camsdk::FrameIdTracker;

struct BlockIdCase {
    const char* name;
    std::vector<std::uint16_t> wire;
    std::vector<std::uint64_t> unwrapped;
    std::vector<std::uint64_t> lost;
};

class BlockIds : public ::testing::TestWithParam<BlockIdCase> {};

TEST_P(BlockIds, UnwrapAndCountTheSkipped) {
    const auto& c = GetParam();
    FrameIdTracker tracker;
    for (std::size_t i = 0; i < c.wire.size(); ++i) {
        const std::uint64_t id = tracker.unwrapBlockId(c.wire[i]);
        EXPECT_EQ(id, c.unwrapped[i]) << "frame " << i;
        EXPECT_EQ(tracker.lend(id), c.lost[i]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameIds, BlockIds,
    ::testing::Values(BlockIdCase{"RiseByOne", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
                      BlockIdCase{"FirstFrameLosesNone", {500, 501}, {500, 501}, {0, 0}},
                      BlockIdCase{"Gap", {1, 2, 5}, {1, 2, 5}, {0, 0, 2}},
                      BlockIdCase{
                          "WrapGoesOnPast65535", {65534, 65535, 1, 2}, {65534, 65535, 65536, 65537}, {0, 0, 0, 0}},
                      BlockIdCase{"GapAcrossTheWrap", {65533, 2}, {65533, 65537}, {0, 3}},
                      BlockIdCase{"SecondWrap", {65535, 1, 65535, 1}, {65535, 65536, 131070, 131071}, {0, 0, 65533, 0}},
                      BlockIdCase{"RepeatedIdIsAWrap", {7, 7}, {7, 65542}, {0, 65534}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameIds, ResetStartsAfresh) {
    FrameIdTracker tracker;
    tracker.lend(tracker.unwrapBlockId(65535));
    tracker.reset();
    const std::uint64_t id = tracker.unwrapBlockId(3);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(tracker.lend(id), 0u);
}

TEST(FrameIds, SixtyFourBitIdsCountGapsAsThey) {
    FrameIdTracker tracker;
    EXPECT_EQ(tracker.lend(1ull << 40), 0u);
    EXPECT_EQ(tracker.lend((1ull << 40) + 1), 0u);
    EXPECT_EQ(tracker.lend((1ull << 40) + 11), 9u);
    EXPECT_EQ(tracker.lend(5), 0u);  // an id that did not rise skips none
}

}  // namespace
