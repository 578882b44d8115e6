// The simulated camera's stream endpoint and control packets, without a
// process: frames cut into the transfer sizes the host wrote to the SIRM,
// each transfer ending where a short packet would end it, the trailer saying
// what was sent; GenCP commands parsed or refused with the status a host
// expects.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "StreamChannel.h"
#include "U3vProtocol.h"

namespace tevratest {
namespace {

namespace u3v = camsim::usb3;

// A model that hands out the frames a test gives it, and nothing else.
class ScriptedModel final : public camsim::CameraModel {
public:
    void give(std::size_t bytes, std::uint64_t id) {
        camsim::Frame frame;
        frame.frameId = id;
        frame.pixelFormat = 0x01080001;
        frame.width = static_cast<std::uint32_t>(bytes);
        frame.height = 1;
        for (std::size_t i = 0; i < bytes; ++i) frame.data.push_back(static_cast<std::uint8_t>(i * 7 + id));
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(std::move(frame));
    }

    const camsim::CameraIdentity& identity() const override { return who; }
    const std::vector<std::uint8_t>& descriptionFile() const override { return file; }
    const std::string& descriptionFileName() const override { return name; }
    void read(std::uint64_t, void*, std::size_t) const override {}
    void write(std::uint64_t, const void*, std::size_t) override {}
    void store(std::uint64_t, const void*, std::size_t) override {}
    std::uint64_t freeAddress(std::uint64_t from, std::size_t, std::size_t) const override { return from; }
    bool nextFrame(camsim::Frame& out, std::chrono::milliseconds timeout) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!frames.empty()) {
                out = std::move(frames.front());
                frames.pop_front();
                return true;
            }
        }
        std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(2)));
        return false;
    }
    bool acquiring() const override { return true; }
    void stopAcquisition() override {}

private:
    camsim::CameraIdentity who;
    std::vector<std::uint8_t> file;
    std::string name = "scripted.xml";
    std::mutex mutex;
    std::deque<camsim::Frame> frames;
};

// One host read of at most `maximum` bytes, waiting up to 2 s.
std::vector<std::uint8_t> readTransfer(u3v::StreamChannel& channel, std::size_t maximum) {
    u3v::StreamSlice slice;
    if (!channel.take(
            maximum, std::chrono::milliseconds(2000), [] { return false; }, slice))
        return {};
    return std::vector<std::uint8_t>(slice.data, slice.data + slice.size);
}

struct CutCase {
    const char* what;
    std::size_t frameBytes;
    u3v::TransferSizes sizes;
    std::vector<std::size_t> payloadTransfers;  // what the host receives between leader and trailer
    std::uint16_t trailerStatus;
};

class Usb3StreamCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(Usb3StreamCutTest, FramesGoOutInTheHostsTransferSizes) {
    const CutCase& c = GetParam();
    ScriptedModel model;
    u3v::StreamChannel channel(model);
    channel.enable(c.sizes);
    model.give(c.frameBytes, 5);

    const std::vector<std::uint8_t> leader = readTransfer(channel, 1024);
    ASSERT_EQ(leader.size(), u3v::stream::kLeaderSize) << c.what;
    EXPECT_EQ(u3v::getLe(leader.data(), 4), u3v::stream::kLeaderPrefix) << c.what;
    EXPECT_EQ(u3v::getLe(leader.data() + 8, 8), 5u) << c.what;
    std::size_t sent = 0;
    for (std::size_t expected : c.payloadTransfers) {
        // The host asks for more than each transfer holds: the transfer's end
        // ends the read.
        const std::vector<std::uint8_t> payload = readTransfer(channel, expected + 4096);
        ASSERT_EQ(payload.size(), expected) << c.what << " after " << sent << " bytes";
        for (std::size_t i = 0; i < payload.size(); ++i) {
            ASSERT_EQ(payload[i], static_cast<std::uint8_t>((sent + i) * 7 + 5)) << c.what << " byte " << sent + i;
        }
        sent += payload.size();
    }
    const std::vector<std::uint8_t> trailer = readTransfer(channel, 1024);
    ASSERT_EQ(trailer.size(), u3v::stream::kTrailerSize) << c.what;
    EXPECT_EQ(u3v::getLe(trailer.data(), 4), u3v::stream::kTrailerPrefix) << c.what;
    EXPECT_EQ(u3v::getLe(trailer.data() + 16, 2), c.trailerStatus) << c.what;
    EXPECT_EQ(u3v::getLe(trailer.data() + 20, 8), sent) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sirm, Usb3StreamCutTest,
    ::testing::Values(CutCase{"no sizes set: one transfer", 5000, {}, {5000}, u3v::stream::kStatusOk},
                      CutCase{"count x size exactly", 3072, {1024, 3, 0, 0}, {1024, 1024, 1024}, 0},
                      CutCase{"count x size, then transfer 1", 2600, {1024, 2, 1024, 0}, {1024, 1024, 552}, 0},
                      CutCase{"transfer 2 as well", 2600, {1024, 2, 512, 512}, {1024, 1024, 512, 40}, 0},
                      CutCase{"sizes too small: what fits, and the overrun said",
                              4000,
                              {1024, 2, 0, 0},
                              {1024, 1024},
                              u3v::stream::kStatusDataOverrun}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return "case" + std::to_string(param.index); });

TEST(Usb3StreamChannelTest, AReadSmallerThanATransferTakesItInPieces) {
    ScriptedModel model;
    u3v::StreamChannel channel(model);
    channel.enable({});
    model.give(1000, 1);
    ASSERT_EQ(readTransfer(channel, 1024).size(), u3v::stream::kLeaderSize);
    EXPECT_EQ(readTransfer(channel, 600).size(), 600u);
    EXPECT_EQ(readTransfer(channel, 600).size(), 400u);
    EXPECT_EQ(readTransfer(channel, 600).size(), u3v::stream::kTrailerSize);
}

TEST(Usb3StreamChannelTest, NothingStreamsWhileDisabledAndDisablingDiscards) {
    ScriptedModel model;
    u3v::StreamChannel channel(model);
    channel.enable({});
    model.give(100, 1);
    ASSERT_EQ(readTransfer(channel, 1024).size(), u3v::stream::kLeaderSize);
    channel.disable();
    u3v::StreamSlice slice;
    EXPECT_FALSE(channel.take(
        1024, std::chrono::milliseconds(50), [] { return false; }, slice))
        << "the rest of the frame went with the stream";
    channel.enable({});
    model.give(100, 2);
    const std::vector<std::uint8_t> leader = readTransfer(channel, 1024);
    ASSERT_EQ(leader.size(), u3v::stream::kLeaderSize);
    EXPECT_EQ(u3v::getLe(leader.data() + 8, 8), 2u);
}

TEST(Usb3StreamChannelTest, AnInterruptedWaitEndsAtOnce) {
    ScriptedModel model;
    u3v::StreamChannel channel(model);
    channel.enable({});
    u3v::StreamSlice slice;
    int asked = 0;
    EXPECT_FALSE(channel.take(
        1024, std::chrono::milliseconds(0), [&] { return ++asked == 3; }, slice));
    EXPECT_EQ(asked, 3);
}

struct ParseCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint16_t status;
};

std::vector<std::uint8_t> command(std::uint16_t code, std::uint16_t declared, std::size_t bodyBytes,
                                  std::uint32_t prefix = u3v::gencp::kPrefix) {
    std::vector<std::uint8_t> bytes(u3v::gencp::kHeaderSize + bodyBytes, 0);
    u3v::putLe(bytes.data(), prefix, 4);
    u3v::putLe(bytes.data() + 4, u3v::gencp::kFlagRequestAck, 2);
    u3v::putLe(bytes.data() + 6, code, 2);
    u3v::putLe(bytes.data() + 8, declared, 2);
    u3v::putLe(bytes.data() + 10, 77, 2);
    return bytes;
}

class Usb3GencpParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Usb3GencpParseTest, CommandsAreParsedOrRefusedWithTheirStatus) {
    const ParseCase& c = GetParam();
    u3v::GencpCommand parsed;
    EXPECT_EQ(u3v::parseCommand(c.bytes.data(), c.bytes.size(), parsed), c.status) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Usb3GencpParseTest,
    ::testing::Values(ParseCase{"read memory", command(u3v::gencp::kReadMemoryCmd, 12, 12), u3v::gencp::kSuccess},
                      ParseCase{"write memory with 4 bytes", command(u3v::gencp::kWriteMemoryCmd, 12, 12),
                                u3v::gencp::kSuccess},
                      ParseCase{"shorter than a header", std::vector<std::uint8_t>(8, 0), u3v::gencp::kInvalidHeader},
                      ParseCase{"another prefix", command(u3v::gencp::kReadMemoryCmd, 12, 12, 0x12345678),
                                u3v::gencp::kInvalidHeader},
                      ParseCase{"declares more than it carries", command(u3v::gencp::kReadMemoryCmd, 40, 12),
                                u3v::gencp::kInvalidHeader},
                      ParseCase{"read without its address and size", command(u3v::gencp::kReadMemoryCmd, 4, 4),
                                u3v::gencp::kInvalidParameter},
                      ParseCase{"an event command", command(0x0c00, 0, 0), u3v::gencp::kNotImplemented}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return "case" + std::to_string(param.index); });

TEST(Usb3GencpParseTest, AWriteCarriesItsAddressAndData) {
    std::vector<std::uint8_t> bytes = command(u3v::gencp::kWriteMemoryCmd, 8 + 3, 8 + 3);
    u3v::putLe(bytes.data() + 12, 0x123456789aull, 8);
    bytes[20] = 1;
    bytes[21] = 2;
    bytes[22] = 3;
    u3v::GencpCommand parsed;
    ASSERT_EQ(u3v::parseCommand(bytes.data(), bytes.size(), parsed), u3v::gencp::kSuccess);
    EXPECT_EQ(parsed.address, 0x123456789aull);
    EXPECT_EQ(parsed.requestId, 77);
    ASSERT_EQ(parsed.dataLength, 3u);
    EXPECT_EQ(parsed.data[2], 3);
}

}  // namespace
}  // namespace tevratest
