// The kernel filter of the stream socket (StreamFilter.h), attached to a UDP
// socket of the test's own and fed by the raw sender: each datagram is
// admitted or dropped as the table says. A dropped datagram is followed by
// one that the filter admits, so that "the next one received is the marker"
// shows the first was dropped without waiting for a time-out.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "Gvsp.h"
#include "HostileFixture.h"
#include "StreamFilter.h"

namespace tevratest {
namespace {

using camsdk::aravis::StreamFilterRules;
using tevratest::Datagram;
using tevratest::Endpoint;
using tevratest::GvspIds;

constexpr std::uint16_t kCameraPort = 20202;
constexpr std::uint32_t kPacketSize = 1500;
constexpr std::uint64_t kPayload = 160 * 120;
constexpr std::uint32_t kLongestUdpPayload = kPacketSize - 20 - 8;
constexpr std::uint32_t kHighestId = 15;  // 14 data packets of 1452 bytes, then the trailer

struct FilterCase {
    const char* label;
    Endpoint from;
    Datagram datagram;
    bool admitted;
    bool anyPort = false;  // the camera did not say its source port
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.label; }

Datagram dataPacket(GvspIds ids, std::size_t total) {
    const std::size_t header = ids.extended ? 20 : 8;
    return tevratest::gvspPacket(ids, gigevision::gvsp::kFormatPayload, Datagram(total - header, 0x11));
}

Datagram shortened(Datagram datagram) {
    datagram.pop_back();
    return datagram;
}

const Endpoint kCamera{kCameraIp, kCameraPort};

const FilterCase kFilterCases[] = {
    {"RightSizedFromCamera", kCamera, dataPacket({5, 1, false}, kLongestUdpPayload), true},
    {"OneByteTooLong", kCamera, dataPacket({5, 1, false}, kLongestUdpPayload + 1), false},
    {"LargestDatagram", kCamera, dataPacket({5, 1, false}, 65000), false},
    {"FromAnotherAddress", {kStrangerIp, kCameraPort}, dataPacket({5, 1, false}, 100), false},
    {"FromAnotherPort", {kCameraIp, kCameraPort + 1}, dataPacket({5, 1, false}, 100), false},
    {"AnotherPortWhenTheCameraNamesNone", {kCameraIp, kCameraPort + 1}, dataPacket({5, 1, false}, 100), true, true},
    {"Empty", kCamera, Datagram{}, false},
    {"ShortOfAHeader", kCamera, Datagram(7, 0), false},
    {"BareStandardHeader", kCamera, dataPacket({5, 1, false}, 8), true},
    {"ShortOfAnExtendedHeader", kCamera, shortened(dataPacket({5, 1, true}, 20)), false},
    {"BareExtendedHeader", kCamera, dataPacket({5, 1, true}, 20), true},
    {"StandardTrailerAtTheHighestId", kCamera, dataPacket({5, kHighestId, false}, 16), true},
    {"StandardIdBeyond", kCamera, dataPacket({5, kHighestId + 1, false}, 16), false},
    {"StandardIdAtItsLargest", kCamera, dataPacket({5, 0xFFFFFF, false}, 16), false},
    {"ExtendedIdAtTheHighest", kCamera, dataPacket({1ull << 40, kHighestId, true}, 28), true},
    {"ExtendedIdBeyond", kCamera, dataPacket({1ull << 40, kHighestId + 1, true}, 28), false},
    {"ExtendedIdFFFFFFF0", kCamera, dataPacket({0x123456789ull, 0xFFFFFFF0u, true}, 28), false},
};

class StreamFilterTest : public ::testing::TestWithParam<FilterCase> {
protected:
    void SetUp() override {
        if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
        receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(receiver, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(kHostIp);
        ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        socklen_t length = sizeof local;
        ASSERT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&local), &length), 0);
        host = {kHostIp, ntohs(local.sin_port)};
    }
    void TearDown() override {
        if (receiver >= 0) ::close(receiver);
    }

    // The size of the next datagram received, -1 when none within 2 s.
    long receiveOne() {
        pollfd ready{receiver, POLLIN, 0};
        if (::poll(&ready, 1, 2000) != 1) return -1;
        std::vector<std::uint8_t> buffer(70000);
        return static_cast<long>(::recv(receiver, buffer.data(), buffer.size(), 0));
    }

    int receiver = -1;
    Endpoint host;
};

TEST_P(StreamFilterTest, AdmitsOnlyTheCamerasDatagrams) {
    const FilterCase& c = GetParam();
    StreamFilterRules rules;
    rules.cameraAddress = kCameraIp;
    rules.sourcePort = c.anyPort ? 0 : kCameraPort;
    rules.packetSize = kPacketSize;
    rules.payloadBytes = kPayload;
    ASSERT_EQ(camsdk::aravis::attachStreamFilter(receiver, rules), "");
    const Datagram marker = dataPacket({6, 2, false}, 33);  // admitted under every rule set here
    ASSERT_TRUE(forger().send(c.from, host, c.datagram));
    ASSERT_TRUE(forger().send(kCamera, host, marker));
    const long first = receiveOne();
    if (c.admitted) {
        EXPECT_EQ(first, static_cast<long>(c.datagram.size()));
        EXPECT_EQ(receiveOne(), static_cast<long>(marker.size()));
    } else {
        EXPECT_EQ(first, static_cast<long>(marker.size())) << "the datagram was let through";
    }
}

INSTANTIATE_TEST_SUITE_P(Datagrams, StreamFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& param) { return param.param.label; });

TEST(StreamFilterProgram, PacketSizesTooSmallForAHeaderGiveNoProgram) {
    StreamFilterRules rules;
    rules.cameraAddress = kCameraIp;
    rules.payloadBytes = kPayload;
    for (std::uint32_t size : {0u, 20u, 48u}) {
        rules.packetSize = size;
        EXPECT_TRUE(camsdk::aravis::streamFilterProgram(rules).empty()) << size;
    }
    rules.packetSize = 49;
    EXPECT_FALSE(camsdk::aravis::streamFilterProgram(rules).empty());
}

}  // namespace
}  // namespace tevratest
