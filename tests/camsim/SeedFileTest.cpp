// Seed files: the forms a line may take, and the line number of the first
// that fits none.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SeedFile.h"

namespace {

using camsim::parseSeed;
using camsim::SeedEntry;

struct RegisterCase {
    const char* line;
    std::uint64_t address;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const RegisterCase& c, std::ostream* out) { *out << c.line; }

class SeedRegisterLine : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(SeedRegisterLine, StoresTheValueInItsLayout) {
    std::vector<SeedEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSeed(GetParam().line, entries, error)) << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isRegister);
    EXPECT_EQ(entries[0].address, GetParam().address);
    EXPECT_EQ(entries[0].bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SeedRegisterLine,
    ::testing::Values(RegisterCase{"0x0000A004=0x00000500", 0xA004, {0x00, 0x00, 0x05, 0x00}},
                      RegisterCase{"  4096 = 1280   # the width", 4096, {0x00, 0x00, 0x05, 0x00}},
                      RegisterCase{"0x20000/le32=1280", 0x20000, {0x00, 0x05, 0x00, 0x00}},
                      RegisterCase{"0x20000/u8=0xff", 0x20000, {0xff}},
                      RegisterCase{"0x20000/be16=-2", 0x20000, {0xff, 0xfe}},
                      RegisterCase{"0x20000/le16=0x1234", 0x20000, {0x34, 0x12}},
                      RegisterCase{"0xF0F0000000000000/be64=1", 0xF0F0000000000000ull, {0, 0, 0, 0, 0, 0, 0, 1}},
                      RegisterCase{"0x10/le64=-1", 0x10, std::vector<std::uint8_t>(8, 0xff)},
                      RegisterCase{
                          "0x30000=\"Cam #7\"  # a text keeps its '#'", 0x30000, {'C', 'a', 'm', ' ', '#', '7', 0}}));

TEST(SeedFile, FeatureLinesKeepTheirValueAsTextInOrder) {
    std::vector<SeedEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSeed("# selector first\nTriggerSelector = FrameStart\n\nTriggerMode=On # on\nExposureTime=1e4\n",
                          entries, error))
        << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].isRegister);
    EXPECT_EQ(entries[0].feature, "TriggerSelector");
    EXPECT_EQ(entries[0].value, "FrameStart");
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].feature, "TriggerMode");
    EXPECT_EQ(entries[1].value, "On");
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[2].value, "1e4");
}

struct BadCase {
    const char* text;
    const char* expected;  // the start of the error
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.text; }

class SeedBadLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(SeedBadLine, IsRefusedWithItsLineNumber) {
    std::vector<SeedEntry> entries;
    std::string error;
    EXPECT_FALSE(parseSeed(GetParam().text, entries, error));
    EXPECT_EQ(error.rfind(GetParam().expected, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(Errors, SeedBadLine,
                         ::testing::Values(BadCase{"Width=640\nHeight 480\n", "line 2: expected NAME=VALUE"},
                                           BadCase{"=5", "line 1: nothing before '='"},
                                           BadCase{"Width=  # none", "line 1: no value"},
                                           BadCase{"0x10=0xZZ", "line 1: not a number"},
                                           BadCase{"0x1G=1", "line 1: not an address"},
                                           BadCase{"0x10/u8=256", "line 1: '256' does not fit in u8"},
                                           BadCase{"0x10/be16=-32769", "line 1: '-32769' does not fit in be16"},
                                           BadCase{"0x10/le24=1", "line 1: unknown layout 'le24'"},
                                           BadCase{"0x10=\"open", "line 1: text without its closing"},
                                           BadCase{"0x10/le32=\"x\"", "line 1: a text takes no layout"},
                                           BadCase{"Gain.Raw=3", "line 1: not a feature name"},
                                           BadCase{"0x10=99999999999999999999", "line 1: not a number"}));

TEST(SeedFile, AMissingFileIsNamed) {
    std::vector<SeedEntry> entries;
    std::string error;
    EXPECT_FALSE(camsim::readSeedFile("/nonexistent/camera.seed", entries, error));
    EXPECT_NE(error.find("/nonexistent/camera.seed"), std::string::npos) << error;
}

}  // namespace
