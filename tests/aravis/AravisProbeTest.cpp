// The provider's own register read (camsdk/aravis/GvcpProbe.h) against a
// responder on 127.0.0.1 that answers as a camera might: with the value, with
// an error status, late, under another request id, or not at all. The open's
// refusal of a held camera and the liveness watch rest on these answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <thread>

#include "AravisProcessFixture.h"
#include "Gvcp.h"
#include "GvcpProbe.h"
#include "TestNetwork.h"

namespace tevratest {
namespace {

using camsdk::aravis::GvcpProbe;
using camsdk::aravis::ProbeAnswer;
namespace gvcp = gigevision::gvcp;

enum class Reply { Value, ErrorStatus, Nothing, WrongIdThenValue, FirstAnswerLate };

// Answers read-register requests on the GigE Vision control port as told.
class Responder {
public:
    // What an answer to another request carries, so that taking one shows.
    static constexpr std::uint32_t kStale = 0x7777;

    Responder(Reply how, std::uint32_t registerValue) : reply(how), held(registerValue) {
        fd = boundUdpSocket(INADDR_LOOPBACK, gigevision::kGvcpPort);
        bound = fd >= 0;
        if (bound) worker = std::thread([this] { serve(); });
    }

    ~Responder() {
        stopping = true;
        if (worker.joinable()) worker.join();
        if (fd >= 0) ::close(fd);
    }

    bool bound = false;
    std::atomic<int> requests{0};

private:
    void answer(const sockaddr_in& to, std::uint16_t id, std::uint16_t status, std::uint32_t value) {
        std::uint8_t ack[gvcp::kHeaderBytes + 4];
        gigevision::put16(ack, status);
        gigevision::put16(ack + 2, gvcp::ackOf(gvcp::kReadRegister));
        gigevision::put16(ack + 4, 4);
        gigevision::put16(ack + 6, id);
        gigevision::put32(ack + 8, value);
        ::sendto(fd, ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    void serve() {
        while (!stopping) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            std::uint8_t request[64];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got =
                ::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < static_cast<ssize_t>(gvcp::kReadRegisterBytes) || request[0] != gvcp::kCommandKey ||
                gigevision::get16(request + 2) != gvcp::kReadRegister)
                continue;
            ++requests;
            const auto id = gigevision::get16(request + 6);
            switch (reply) {
                case Reply::Value: answer(from, id, 0, held); break;
                case Reply::ErrorStatus: answer(from, id, gvcp::kAccessDenied, held); break;
                case Reply::Nothing: break;
                case Reply::WrongIdThenValue:
                    answer(from, static_cast<std::uint16_t>(id + 1), 0, kStale);
                    answer(from, id, 0, held);
                    break;
                case Reply::FirstAnswerLate:
                    if (requests == 1) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                        answer(from, id, 0, kStale);
                    } else {
                        answer(from, id, 0, held);
                    }
                    break;
            }
        }
    }

    const Reply reply;
    const std::uint32_t held;
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

struct ProbeCase {
    const char* label;
    Reply reply;
    ProbeAnswer expected;
    int requests;  // how many the probe sends, with three attempts of 100 ms
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.label; }

class GvcpProbeTest : public ::testing::TestWithParam<ProbeCase> {
protected:
    void SetUp() override {
        if (!processTestProblem().empty()) GTEST_SKIP() << processTestProblem();
    }
};

TEST_P(GvcpProbeTest, AnswerOfTheCamera) {
    const auto& c = GetParam();
    constexpr std::uint32_t kHeld = 0x2;  // control
    Responder responder(c.reply, kHeld);
    ASSERT_TRUE(responder.bound) << "port 3956 on 127.0.0.1 is taken";
    GvcpProbe probe("127.0.0.1");
    ASSERT_TRUE(probe.usable());
    std::uint32_t value = 0xDEAD;
    std::uint16_t refusal = 0;
    const auto start = Clock::now();
    const ProbeAnswer answer = probe.readRegister(gigevision::reg::kControlPrivilege, value, refusal, 100, 3);
    const double took = millisecondsSince(start);
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(responder.requests.load(), c.requests);
    // The value only with an answer that carries one; the status of a refusal.
    EXPECT_EQ(value, c.expected == ProbeAnswer::Value ? kHeld : 0xDEADu);
    EXPECT_EQ(refusal, c.expected == ProbeAnswer::Refused ? 0x8006 : 0);
    // Three attempts of 100 ms at most, whatever the camera does.
    EXPECT_LT(took, 600);
}

INSTANTIATE_TEST_SUITE_P(Replies, GvcpProbeTest,
                         ::testing::Values(ProbeCase{"Value", Reply::Value, ProbeAnswer::Value, 1},
                                           ProbeCase{"ErrorStatus", Reply::ErrorStatus, ProbeAnswer::Refused, 1},
                                           ProbeCase{"Nothing", Reply::Nothing, ProbeAnswer::Silent, 3},
                                           ProbeCase{"WrongIdThenValue", Reply::WrongIdThenValue, ProbeAnswer::Value,
                                                     1},
                                           // The answer to the first request comes 150 ms late,
                                           // during the second attempt, which skips it and takes
                                           // its own.
                                           ProbeCase{"FirstAnswerLate", Reply::FirstAnswerLate, ProbeAnswer::Value, 2}),
                         [](const ::testing::TestParamInfo<ProbeCase>& param) { return param.param.label; });

TEST(GvcpProbeAddress, NoIpv4AddressIsUnusable) {
    GvcpProbe probe("not-an-address");
    EXPECT_FALSE(probe.usable());
    std::uint32_t value = 0;
    EXPECT_EQ(probe.readRegister(gigevision::reg::kControlPrivilege, value, 10), ProbeAnswer::Silent);
}

}  // namespace
}  // namespace tevratest
