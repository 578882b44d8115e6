// The provider's own GigE Vision discovery (camsdk/aravis/GigEDiscovery.h):
// what it takes from an acknowledge, malformed ones refused; and, against
// cameras on 127.0.0.1 that answer at once or late, that a search ends at the
// camera it looks for while a search for none hears every camera once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AravisProcessFixture.h"
#include "GigEDiscovery.h"
#include "Gvcp.h"
#include "TestNetwork.h"

namespace tevratest {
namespace {

using camsdk::aravis::DiscoveredCamera;
using camsdk::aravis::GigEDiscovery;
using camsdk::aravis::readDiscoveryAck;
namespace gvcp = gigevision::gvcp;
namespace reg = gigevision::reg;

struct AckFields {
    std::string serial;
    std::string model = "Model 7";
    std::uint32_t address = 0x7f000001;
    std::uint16_t status = gvcp::kSuccess;
    std::uint16_t ack = gvcp::ackOf(gvcp::kDiscovery);
    std::uint16_t requestId = 0xffff;
};

// A discovery acknowledge as a camera sends it.
std::vector<std::uint8_t> discoveryAck(const AckFields& fields) {
    std::vector<std::uint8_t> ack(gvcp::kHeaderBytes + reg::kDiscoveryDataSize, 0);
    gigevision::put16(ack.data(), fields.status);
    gigevision::put16(ack.data() + 2, fields.ack);
    gigevision::put16(ack.data() + 4, static_cast<std::uint16_t>(reg::kDiscoveryDataSize));
    gigevision::put16(ack.data() + 6, fields.requestId);
    std::uint8_t* data = ack.data() + gvcp::kHeaderBytes;
    const std::uint8_t mac[8] = {0, 0, 0x02, 0x00, 0x7f, 0x00, 0x00, static_cast<std::uint8_t>(fields.address)};
    std::memcpy(data + reg::kMacHigh, mac, sizeof mac);
    gigevision::put32(data + reg::kCurrentIp, fields.address);
    std::memcpy(data + reg::kManufacturerName, "Maker", 5);
    std::memcpy(data + reg::kModelName, fields.model.data(), std::min<std::size_t>(fields.model.size(), 32));
    std::memcpy(data + reg::kDeviceVersion, "1.2.3", 5);
    std::memcpy(data + reg::kSerialNumber, fields.serial.data(), std::min<std::size_t>(fields.serial.size(), 16));
    std::memcpy(data + reg::kUserName, "line 3", 6);
    return ack;
}

TEST(DiscoveryAckTest, TakesWhatTheCameraTells) {
    const auto ack = discoveryAck({"SER-1"});
    DiscoveredCamera camera;
    ASSERT_TRUE(readDiscoveryAck(ack.data(), ack.size(), camera));
    EXPECT_EQ(camera.serial, "SER-1");
    EXPECT_EQ(camera.vendor, "Maker");
    EXPECT_EQ(camera.model, "Model 7");
    EXPECT_EQ(camera.firmwareVersion, "1.2.3");
    EXPECT_EQ(camera.userName, "line 3");
    EXPECT_EQ(camera.macAddress, "02:00:7f:00:00:01");
    EXPECT_EQ(camera.address, "127.0.0.1");
}

TEST(DiscoveryAckTest, TextFieldsAreReadWithinTheirArrays) {
    struct Case {
        const char* label;
        std::string serial;
        std::string model;
        std::string expectedSerial;
        std::string expectedModel;
    };
    const Case cases[] = {
        {"serial filling its 16 bytes", std::string(16, 'S'), "M", std::string(16, 'S'), "M"},
        {"model filling its 32 bytes", "S", std::string(32, 'M'), "S", std::string(32, 'M')},
        // Aravis lists such a camera under its MAC address.
        {"empty serial", "", "M", "02:00:7f:00:00:01", "M"},
    };
    for (const Case& c : cases) {
        AckFields fields;
        fields.serial = c.serial;
        fields.model = c.model;
        const auto ack = discoveryAck(fields);
        DiscoveredCamera camera;
        ASSERT_TRUE(readDiscoveryAck(ack.data(), ack.size(), camera)) << c.label;
        EXPECT_EQ(camera.serial, c.expectedSerial) << c.label;
        EXPECT_EQ(camera.model, c.expectedModel) << c.label;
    }
}

TEST(DiscoveryAckTest, AnythingButAWholeSuccessfulDiscoveryAckIsRefused) {
    struct Case {
        const char* label;
        AckFields fields;
        std::size_t cut;  // bytes left off the end
    };
    AckFields refused{"S"};
    refused.status = gvcp::kAccessDenied;
    AckFields readAck{"S"};
    readAck.ack = gvcp::ackOf(gvcp::kReadRegister);
    AckFields otherRequest{"S"};
    otherRequest.requestId = 7;
    const Case cases[] = {
        {"one byte short of the discovery data", {"S"}, 1},
        {"the header alone", {"S"}, reg::kDiscoveryDataSize},
        {"an error status", refused, 0},
        {"the acknowledge of another command", readAck, 0},
        {"the answer to another request", otherRequest, 0},
    };
    for (const Case& c : cases) {
        const auto ack = discoveryAck(c.fields);
        DiscoveredCamera camera;
        camera.serial = "untouched";
        EXPECT_FALSE(readDiscoveryAck(ack.data(), ack.size() - c.cut, camera)) << c.label;
        EXPECT_EQ(camera.serial, "untouched") << c.label;
    }
    DiscoveredCamera camera;
    EXPECT_FALSE(readDiscoveryAck(nullptr, 0, camera));
}

// Cameras behind the GigE Vision control port of this namespace: each
// discovery command is answered by every camera in `answers`, after its delay.
class DiscoveryResponder {
public:
    struct Answer {
        std::vector<std::uint8_t> ack;
        std::chrono::milliseconds delay;
    };

    explicit DiscoveryResponder(std::vector<Answer> cameras) : answers(std::move(cameras)) {
        fd = boundUdpSocket(INADDR_ANY, gigevision::kGvcpPort);  // a limited broadcast arrives here too
        bound = fd >= 0;
        if (bound) worker = std::thread([this] { serve(); });
    }
    ~DiscoveryResponder() {
        stopping = true;
        if (worker.joinable()) worker.join();
        if (fd >= 0) ::close(fd);
    }

    bool bound = false;
    std::atomic<int> commands{0};

private:
    void serve() {
        while (!stopping) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            std::uint8_t request[64];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got =
                ::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < static_cast<ssize_t>(gvcp::kHeaderBytes) || request[0] != gvcp::kCommandKey ||
                gigevision::get16(request + 2) != gvcp::kDiscovery) {
                continue;
            }
            ++commands;
            const auto start = std::chrono::steady_clock::now();
            for (const Answer& answer : answers) {
                std::this_thread::sleep_until(start + answer.delay);
                ::sendto(fd, answer.ack.data(), answer.ack.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                         sizeof from);
            }
        }
    }

    const std::vector<Answer> answers;
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

class GigEDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!processTestProblem().empty()) GTEST_SKIP() << processTestProblem();
    }
};

constexpr auto kLate = std::chrono::milliseconds(200);
// Longer than any scheduling delay of the late camera's answer on a loaded machine.
constexpr unsigned kQuietMs = 3000;

TEST_F(GigEDiscoveryTest, ASearchEndsAtTheCameraItLooksFor) {
    DiscoveryResponder cameras({{discoveryAck({"SOUGHT", "M", 0x7f000001}), std::chrono::milliseconds(0)},
                                {discoveryAck({"LATER", "M", 0x7f000002}), kLate}});
    ASSERT_TRUE(cameras.bound) << "port 3956 is taken";
    GigEDiscovery discovery;
    discovery.send();
    std::vector<std::string> heard;
    EXPECT_TRUE(discovery.collect(
        [&](const DiscoveredCamera& camera) {
            heard.push_back(camera.serial);
            return camera.serial == "SOUGHT";
        },
        kQuietMs));
    EXPECT_EQ(heard, std::vector<std::string>{"SOUGHT"}) << "the search went on past the camera it looked for";
    EXPECT_EQ(cameras.commands.load(), 1);
}

TEST_F(GigEDiscoveryTest, ASearchForNoneHearsEveryCameraOnce) {
    const auto early = discoveryAck({"EARLY", "M", 0x7f000001});
    DiscoveryResponder cameras({{early, std::chrono::milliseconds(0)},
                                {early, std::chrono::milliseconds(0)},  // heard twice, counted once
                                {discoveryAck({"LATER", "M", 0x7f000002}), kLate}});
    ASSERT_TRUE(cameras.bound) << "port 3956 is taken";
    GigEDiscovery discovery;
    discovery.send();
    std::vector<std::string> heard;
    std::vector<std::string> interfaces;
    EXPECT_FALSE(discovery.collect(
        [&](const DiscoveredCamera& camera) {
            heard.push_back(camera.serial);
            interfaces.push_back(camera.interfaceAddress);
            return false;
        },
        kQuietMs));
    EXPECT_EQ(heard, (std::vector<std::string>{"EARLY", "LATER"}));
    EXPECT_EQ(interfaces, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
}

}  // namespace
}  // namespace tevratest
