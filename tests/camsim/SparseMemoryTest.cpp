// The simulator's register memory: any 64-bit address, sparse pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "SparseMemory.h"

namespace {

using camsim::SparseMemory;

TEST(SparseMemory, NeverWrittenBytesReadAsZero) {
    SparseMemory memory;
    std::vector<std::uint8_t> bytes(64, 0xAA);
    memory.read(0xF0F00000, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(memory.pagesInUse(), 0u);
}

struct SpanCase {
    const char* label;
    std::uint64_t address;
    std::size_t length;
    std::size_t pages;  // that the write touches
};

void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.label; }

class SparseMemorySpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SparseMemorySpan, ReadsBackWhatWasWrittenAndLeavesItsNeighboursAlone) {
    const SpanCase& c = GetParam();
    SparseMemory memory;
    std::vector<std::uint8_t> written(c.length);
    std::iota(written.begin(), written.end(), std::uint8_t{1});
    memory.write(c.address, written.data(), written.size());
    EXPECT_EQ(memory.pagesInUse(), c.pages);

    std::vector<std::uint8_t> back(c.length);
    memory.read(c.address, back.data(), back.size());
    EXPECT_EQ(back, written);

    std::uint8_t before = 0xAA;
    std::uint8_t after = 0xAA;
    memory.read(c.address - 1, &before, 1);
    memory.read(c.address + c.length, &after, 1);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);

    // A read that starts inside and runs past the end sees the tail, then 0.
    std::vector<std::uint8_t> overhang(4, 0xAA);
    memory.read(c.address + c.length - 2, overhang.data(), overhang.size());
    EXPECT_EQ(overhang[0], written[c.length - 2]);
    EXPECT_EQ(overhang[1], written[c.length - 1]);
    EXPECT_EQ(overhang[2], 0);
    EXPECT_EQ(overhang[3], 0);
}

constexpr std::uint64_t kPage = SparseMemory::kPageSize;

INSTANTIATE_TEST_SUITE_P(Spans, SparseMemorySpan,
                         ::testing::Values(SpanCase{"insideOnePage", 0x1000 + 16, 8, 1},
                                           SpanCase{"acrossOneEdge", 3 * kPage - 3, 8, 2},
                                           SpanCase{"overAWholePage", 5 * kPage - 1, kPage + 2, 3},
                                           SpanCase{"aboveFourGigabytes", 0x1234567890ull * kPage - 4, 8, 2}),
                         [](const auto& suite) { return std::string(suite.param.label); });

TEST(SparseMemory, AccessesStopAtTheTopOfTheAddressSpace) {
    SparseMemory memory;
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const std::uint8_t written[4] = {1, 2, 3, 4};
    memory.write(top - 1, written, sizeof written);  // only 2 bytes fit
    std::uint8_t back[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    memory.read(top - 1, back, sizeof back);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], 2);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(back[3], 0);
    std::uint8_t bottom[2] = {0xAA, 0xAA};
    memory.read(0, bottom, sizeof bottom);  // nothing wrapped round
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[1], 0);
}

}  // namespace
