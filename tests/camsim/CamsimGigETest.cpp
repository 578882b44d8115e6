// tevra-camsim end to end: the library's Aravis provider opens the simulated
// camera by the serial it reports and grabs its patterned frames, free-running,
// software-triggered and through packet loss; and the control channel as a
// raw GVCP client sees it: discovery, the control privilege, the end of the
// process.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "CamsimGigEFixture.h"
#include "ChunkDescription.h"
#include "Gvcp.h"
#include "Gvsp.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {
namespace {

namespace gvcp = gigevision::gvcp;
namespace gvsp = gigevision::gvsp;
namespace reg = gigevision::reg;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const std::string kMono8Seed = "Width=640\nHeight=480\nPixelFormat=Mono8\nAcquisitionFrameRate=60\n";

// One host of the camera through the public interface.
class HostTest : public CamsimHostTest {
protected:
    // Grabs `count` frames; how many came complete with the pattern, and the
    // statuses of those that did not.
    int grabPatterned(int count, std::vector<Status>& failures) {
        int good = 0;
        cv::Mat image;
        for (int i = 0; i < count; ++i) {
            const Status status = host->grabImage(image);
            if (status != TevraCamera::OK) {
                failures.push_back(status);
                continue;
            }
            EXPECT_EQ(image.type(), CV_8UC1);
            EXPECT_EQ(image.cols, kWidth);
            EXPECT_EQ(image.rows, kHeight);
            const long wrong = mono8PatternErrors(image);
            EXPECT_EQ(wrong, 0) << "frame " << i << " differs from the pattern";
            if (wrong == 0 && image.cols == kWidth && image.rows == kHeight) ++good;
        }
        return good;
    }
};

TEST_F(HostTest, OpensByItsSerialAndGrabsPatternedFrames) {
    startCamera("CSIM-FREE", {"--seed", seedFile(kMono8Seed)});
    openFreeRunning("CSIM-FREE");
    EXPECT_EQ(host->getSerialNumber(), "CSIM-FREE");
    std::uint64_t width = 0;
    ASSERT_EQ(host->getWidth(width), TevraCamera::OK);
    EXPECT_EQ(width, static_cast<std::uint64_t>(kWidth));
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    ASSERT_EQ(host->getFrameNumber(first), TevraCamera::OK);
    ASSERT_EQ(host->getFrameNumber(second), TevraCamera::OK);
    EXPECT_EQ(second, first + 1) << "the block ids are the frame numbers";
    std::vector<Status> failures;
    EXPECT_EQ(grabPatterned(5, failures), 5);
    EXPECT_TRUE(failures.empty());
}

TEST_F(HostTest, SoftwareTriggerGivesAFramePerTrigger) {
    startCamera("CSIM-TRIG", {"--seed", seedFile(kMono8Seed)});
    host = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(host->open("CSIM-TRIG"), TevraCamera::OK);
    ASSERT_EQ(host->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(host->setTriggerSource(0), TevraCamera::OK);  // Software
    ASSERT_EQ(host->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    // Without a trigger nothing comes.
    EXPECT_EQ(host->grabImage(image), static_cast<Status>(CAM_E_TIMEOUT));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host->triggerGrabImage(image), TevraCamera::OK) << "trigger " << i;
        EXPECT_EQ(mono8PatternErrors(image), 0);
    }
}

TEST_F(HostTest, LostPacketsAreResentAndEveryFrameArrivesWhole) {
    startCamera("CSIM-LOSS", {"--seed", seedFile(kMono8Seed), "--loss", "0.05", "--loss-seed", "7"});
    openFreeRunning("CSIM-LOSS");
    std::vector<Status> failures;
    EXPECT_EQ(grabPatterned(30, failures), 30);
    for (const Status status : failures) ADD_FAILURE() << "a frame refused with " << status;
}

// A frame whose packets stop coming for a while (the camera's sender or this
// host's receiving thread not scheduled on a busy machine) still completes:
// the stream waits for a frame's next packets longer than such a pause.
TEST_F(HostTest, FramesHeldUpMidwayArriveWhole) {
    startCamera("CSIM-STALL", {"--seed", seedFile("Width=640\nHeight=480\nPixelFormat=Mono8\nAcquisitionFrameRate=4\n"),
                               "--stall-ms", "150"});
    openFreeRunning("CSIM-STALL");
    std::vector<Status> failures;
    EXPECT_EQ(grabPatterned(3, failures), 3);
    for (const Status status : failures) ADD_FAILURE() << "a frame refused with " << status;
}

TEST_F(HostTest, WithoutResendTheDamagedFramesAreRefused) {
    // 5 % of 210 packets a frame: practically no frame escapes whole.
    startCamera("CSIM-NORESEND", {"--seed", seedFile(kMono8Seed), "--loss", "0.05", "--no-resend"});
    openFreeRunning("CSIM-NORESEND");
    std::vector<Status> failures;
    const int good = grabPatterned(5, failures);
    EXPECT_LE(good, 1);
    for (const Status status : failures)
        EXPECT_TRUE(status == static_cast<Status>(CAM_E_FRAME_INCOMPLETE) ||
                    status == static_cast<Status>(CAM_E_FRAME_MISSING_PACKETS))
            << status;
}

// A camera without packet resend (its GVCP capability register says so, and
// it ignores resend requests, as Aravis's own simulator does): a damaged frame
// is refused as missing packets as soon as the next frame begins. Asking for
// resends that cannot come would hold it for the whole frame retention, and
// every whole frame after it behind it, then refuse it as timed out.
TEST_F(HostTest, WithoutResendCapabilityDamagedFramesAreRefusedAtOnce) {
    char capability[64];
    std::snprintf(
        capability, sizeof capability, "0x%x=0x%x\n", reg::kGvcpCapability,
        gigevision::kCapabilityUserName | gigevision::kCapabilitySerialNumber | gigevision::kCapabilityWriteMemory);
    startCamera("CSIM-NOCAP",
                {"--seed", seedFile(capability + kMono8Seed), "--loss", "0.05", "--loss-seed", "7", "--no-resend"});
    openFreeRunning("CSIM-NOCAP");
    std::vector<Status> failures;
    grabPatterned(10, failures);
    EXPECT_FALSE(failures.empty()) << "5 % of each frame's packets dropped: frames come damaged";
    for (const Status status : failures) EXPECT_EQ(status, static_cast<Status>(CAM_E_FRAME_MISSING_PACKETS));
}

// Real cameras' own descriptions, served as they are: the library opens each
// and grabs its frames, with no seed at all. (The acA1300-60gm's file tells
// its features implemented through tables at computed addresses, which only a
// seed can fill.)
class RealDescriptionTest : public HostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealDescriptionTest, OpensAndGrabsPatternedFrames) {
    startCamera("CSIM-REAL", {}, std::string(TEVRA_CAMSIM_CAMERAS_DIR) + "/" + GetParam());
    openFreeRunning("CSIM-REAL");
    cv::Mat image;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host->grabImage(image), TevraCamera::OK) << "frame " << i;
        ASSERT_EQ(image.type(), CV_8UC1);
        EXPECT_GT(image.cols, 0);
        EXPECT_EQ(mono8PatternErrors(image), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(GigECameras, RealDescriptionTest,
                         ::testing::Values("Basler-a2A2600-20gmBAS.xml", "FLIR-BFS-PGE-23S6C.xml",
                                           "PGR_Flea3_GE_28S4C.xml", "PGR_GS3_PGE_23S6C.xml"));

// A raw GVCP client on its own UDP socket.
class GvcpClient {
public:
    GvcpClient() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~GvcpClient() { ::close(fd); }
    GvcpClient(const GvcpClient&) = delete;
    GvcpClient& operator=(const GvcpClient&) = delete;

    // Sends one command; the acknowledge's status and data, false when none
    // came within `waitMs` (generous: a loaded machine may be slow to answer).
    bool command(const char* to, std::uint16_t command, const std::vector<std::uint32_t>& words, std::uint16_t& status,
                 std::vector<std::uint8_t>& data, int waitMs = 5000) {
        // Acknowledge required; for discovery also "broadcast acknowledge
        // allowed", which for other commands would mean extended ids.
        const std::uint8_t flags =
            command == gvcp::kDiscovery ? gvcp::kExtendedIds | gvcp::kAckRequired : gvcp::kAckRequired;
        std::vector<std::uint8_t> packet = {gvcp::kCommandKey,
                                            flags,
                                            static_cast<std::uint8_t>(command >> 8),
                                            static_cast<std::uint8_t>(command),
                                            static_cast<std::uint8_t>((words.size() * 4) >> 8),
                                            static_cast<std::uint8_t>(words.size() * 4),
                                            0,
                                            static_cast<std::uint8_t>(++id)};
        for (const std::uint32_t word : words)
            for (int shift = 24; shift >= 0; shift -= 8) packet.push_back(static_cast<std::uint8_t>(word >> shift));
        sockaddr_in camera{};
        camera.sin_family = AF_INET;
        camera.sin_port = htons(gigevision::kGvcpPort);
        ::inet_pton(AF_INET, to, &camera.sin_addr);
        ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&camera), sizeof camera);
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return false;
        std::uint8_t buffer[1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < static_cast<ssize_t>(gvcp::kHeaderBytes)) return false;
        status = gigevision::get16(buffer);
        data.assign(buffer + gvcp::kHeaderBytes, buffer + got);
        return true;
    }

    bool writeRegister(std::uint32_t address, std::uint32_t value, std::uint16_t& status) {
        std::vector<std::uint8_t> data;
        return command(kCameraAddress, gvcp::kWriteRegister, {address, value}, status, data);
    }

    bool readRegister(std::uint32_t address, std::uint32_t& value) {
        std::uint16_t status = 0xffff;
        std::vector<std::uint8_t> data;
        if (!command(kCameraAddress, gvcp::kReadRegister, {address}, status, data) || status != gvcp::kSuccess ||
            data.size() < 4)
            return false;
        value = gigevision::get32(data.data());
        return true;
    }

private:
    int fd = -1;
    std::uint16_t id = 0;
};

constexpr std::uint32_t kPrivilegeRegister = reg::kControlPrivilege;
constexpr std::uint32_t kHeartbeatRegister = reg::kHeartbeatTimeout;
constexpr std::uint16_t kAccessDenied = gvcp::kAccessDenied;

using ControlTest = CamsimGigETest;

TEST_F(ControlTest, AnswersBroadcastAndUnicastDiscoveryWithItsIdentity) {
    startCamera("CSIM-DISC");
    for (const char* to : {"255.255.255.255", kCameraAddress}) {
        GvcpClient client;
        std::uint16_t status = 0xffff;
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(client.command(to, gvcp::kDiscovery, {}, status, data)) << "no answer to discovery sent to " << to;
        EXPECT_EQ(status, gvcp::kSuccess);
        ASSERT_GE(data.size(), reg::kDiscoveryDataSize);
        EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + reg::kCurrentIp, data.begin() + reg::kCurrentIp + 4),
                  (std::vector<std::uint8_t>{127, 0, 0, 2}));
        EXPECT_STREQ(reinterpret_cast<const char*>(data.data() + reg::kSerialNumber), "CSIM-DISC");
        EXPECT_STREQ(reinterpret_cast<const char*>(data.data() + reg::kManufacturerName), "Tevra");
    }
}

TEST_F(ControlTest, ASecondControllerIsRefusedUntilTheFirstsHeartbeatStops) {
    startCamera("CSIM-CCP");
    GvcpClient first;
    GvcpClient second;
    std::uint16_t status = 0xffff;
    ASSERT_TRUE(first.writeRegister(kPrivilegeRegister, 2, status));
    ASSERT_EQ(status, 0);
    // Long enough that the second host's calls below all fall inside it on a
    // loaded machine.
    ASSERT_TRUE(first.writeRegister(kHeartbeatRegister, 3000, status));
    ASSERT_EQ(status, 0);

    ASSERT_TRUE(second.writeRegister(kPrivilegeRegister, 2, status));
    EXPECT_EQ(status, kAccessDenied);
    ASSERT_TRUE(second.writeRegister(reg::kStreamPort, 5000, status));
    EXPECT_EQ(status, kAccessDenied) << "a write by a host without the privilege";
    std::uint32_t privilege = 0;
    ASSERT_TRUE(second.readRegister(kPrivilegeRegister, privilege)) << "reads stay open to every host";
    EXPECT_EQ(privilege, 2u);

    // The first host falls silent: its privilege goes with its heartbeat.
    bool taken = false;
    for (int attempt = 0; attempt < 300 && !taken; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        taken = second.writeRegister(kPrivilegeRegister, 2, status) && status == 0;
    }
    EXPECT_TRUE(taken) << "the privilege outlived the heartbeat";
    ASSERT_TRUE(first.writeRegister(kPrivilegeRegister, 2, status));
    EXPECT_EQ(status, kAccessDenied);
}

// A raw GVSP receiver: the stream socket the camera is told to send to.
class StreamReceiver {
public:
    StreamReceiver() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
        const int buffer = 8 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    ~StreamReceiver() { ::close(fd); }
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    // The next packet, empty after a second without one.
    std::vector<std::uint8_t> next(int timeoutMs = 1000) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0) return {};
        std::vector<std::uint8_t> packet(65536);
        const ssize_t got = ::recv(fd, packet.data(), packet.size(), 0);
        packet.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return packet;
    }

    std::uint16_t port = 0;

private:
    int fd = -1;
};

std::uint16_t blockOf(const std::vector<std::uint8_t>& packet) { return gigevision::get16(&packet[2]); }
std::uint8_t formatOf(const std::vector<std::uint8_t>& packet) { return packet[4]; }
std::uint32_t packetIdOf(const std::vector<std::uint8_t>& packet) {
    return (std::uint32_t{packet[5]} << 16) | (std::uint32_t{packet[6]} << 8) | packet[7];
}
std::uint32_t word(const std::vector<std::uint8_t>& packet, std::size_t at) { return gigevision::get32(&packet[at]); }

class StreamTest : public ControlTest {
protected:
    // Takes control, points the stream at the receiver with `packetSize` and
    // starts acquisition through tevra-gige-sim.xml's AcquisitionRegister.
    void startStream(std::uint32_t packetSize) {
        std::uint16_t status = 0xffff;
        ASSERT_TRUE(control.writeRegister(kPrivilegeRegister, 2, status));
        ASSERT_EQ(status, 0);
        // This client sends no heartbeat: a long time-out keeps its control,
        // and with it the stream channel, however slowly the test runs.
        ASSERT_TRUE(control.writeRegister(kHeartbeatRegister, 30000, status));
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(control.writeRegister(reg::kStreamDestination, 0x7f000001, status));  // 127.0.0.1
        ASSERT_TRUE(control.writeRegister(reg::kStreamPacketSize, packetSize, status));
        ASSERT_TRUE(control.writeRegister(reg::kStreamPort, receiver.port, status));
        ASSERT_TRUE(control.writeRegister(0x0124, 1, status));  // AcquisitionStart
        ASSERT_EQ(status, 0);
    }

    // The packets of the next whole frame, from its leader to its trailer.
    std::vector<std::vector<std::uint8_t>> nextFrame() {
        std::vector<std::vector<std::uint8_t>> packets;
        for (int i = 0; i < 100000; ++i) {
            auto packet = receiver.next();
            if (packet.size() < gvsp::kHeaderBytes) break;
            if (packets.empty() && formatOf(packet) != gvsp::kFormatLeader) continue;
            packets.push_back(std::move(packet));
            if (formatOf(packets.back()) == gvsp::kFormatTrailer) return packets;
        }
        ADD_FAILURE() << "no whole frame came";
        return packets;
    }

    GvcpClient control;
    StreamReceiver receiver;
};

TEST_F(ControlTest, TheLibraryIsRefusedWhileAnotherHostHoldsControl) {
    startCamera("CSIM-HELD");
    GvcpClient holder;
    std::uint16_t status = 0xffff;
    ASSERT_TRUE(holder.writeRegister(kPrivilegeRegister, 2, status));
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(holder.writeRegister(kHeartbeatRegister, 30000, status));  // outlasts the open
    auto host = TevraCamera::createInstance(HaiKang);
    EXPECT_EQ(host->open("CSIM-HELD"), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(tevra::lastOpenFailure(*host), tevra::OpenFailure::HeldElsewhere);
    ASSERT_TRUE(holder.writeRegister(kPrivilegeRegister, 0, status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(host->open("CSIM-HELD"), TevraCamera::OK) << "released, the camera opens";
    EXPECT_EQ(host->close(), TevraCamera::OK);
}

TEST_F(StreamTest, FramesComeAsLeaderPayloadAndTrailerOfTheNegotiatedSize) {
    startCamera("CSIM-GVSP", {"--seed", seedFile("Width=64\nHeight=48\nPixelFormat=Mono8\n")});
    constexpr std::uint32_t kPacketSize = 576;  // 540 payload bytes after IP, UDP and GVSP headers
    startStream(kPacketSize);
    const auto frame = nextFrame();
    ASSERT_GE(frame.size(), 3u);
    const auto& leader = frame.front();
    ASSERT_GE(leader.size(), gvsp::kHeaderBytes + gvsp::kLeaderBytes);
    EXPECT_EQ(word(leader, gvsp::kHeaderBytes + 12), 0x01080001u) << "Mono8";
    EXPECT_EQ(word(leader, gvsp::kHeaderBytes + 16), 64u);
    EXPECT_EQ(word(leader, gvsp::kHeaderBytes + 20), 48u);
    std::vector<std::uint8_t> image;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        EXPECT_EQ(formatOf(frame[i]), gvsp::kFormatPayload);
        EXPECT_EQ(packetIdOf(frame[i]), i);
        EXPECT_EQ(blockOf(frame[i]), blockOf(leader));
        if (i + 2 < frame.size()) {
            EXPECT_EQ(frame[i].size() + gvsp::kUdpIpOverhead, kPacketSize) << "packet " << i;
        }
        image.insert(image.end(), frame[i].begin() + gvsp::kHeaderBytes, frame[i].end());
    }
    EXPECT_EQ(packetIdOf(frame.back()), frame.size() - 1);
    ASSERT_EQ(image.size(), 64u * 48u);
    for (std::size_t at = 0; at < image.size(); ++at)
        ASSERT_EQ(image[at], static_cast<std::uint8_t>(at % 64 + 2 * (at / 64))) << at;
    // The next frame's block id is the next frame number.
    const auto following = nextFrame();
    ASSERT_FALSE(following.empty());
    EXPECT_EQ(blockOf(following.front()), blockOf(leader) + 1);
}

TEST_F(StreamTest, PacketsAskedForAgainAreSentAgainUnlessResendIsOff) {
    for (const bool resend : {true, false}) {
        SCOPED_TRACE(resend ? "resend on" : "--no-resend");
        std::vector<std::string> options = {"--seed", seedFile("Width=64\nHeight=48\nAcquisitionFrameRate=5\n")};
        if (!resend) options.push_back("--no-resend");
        startCamera(resend ? "CSIM-RS" : "CSIM-NORS", options);
        startStream(576);
        const auto frame = nextFrame();
        ASSERT_GE(frame.size(), 5u);
        const std::uint16_t block = blockOf(frame.front());
        std::uint16_t status = 0;
        std::vector<std::uint8_t> data;
        control.command(kCameraAddress, gvcp::kPacketResend, {block, 2, 3}, status, data, 1000);  // no acknowledge
        std::vector<std::vector<std::uint8_t>> again;
        // At 5 frames/s the next frame is 200 ms away: what comes first is the resend.
        for (auto packet = receiver.next(100); packet.size() >= gvsp::kHeaderBytes; packet = receiver.next(100))
            if (blockOf(packet) == block) again.push_back(packet);
        if (resend) {
            ASSERT_EQ(again.size(), 2u);
            EXPECT_EQ(again[0], frame[2]);
            EXPECT_EQ(again[1], frame[3]);
        } else {
            EXPECT_TRUE(again.empty());
        }
        camera.kill();
    }
}

// The payload of a frame, its payload packets' data in order.
std::vector<std::uint8_t> payloadOf(const std::vector<std::vector<std::uint8_t>>& frame) {
    std::vector<std::uint8_t> payload;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i)
        payload.insert(payload.end(), frame[i].begin() + gvsp::kHeaderBytes, frame[i].end());
    return payload;
}

std::uint16_t payloadTypeOf(const std::vector<std::uint8_t>& leaderOrTrailer) {
    return gigevision::get16(&leaderOrTrailer[gvsp::kHeaderBytes + 2]);
}

std::uint64_t get64(const std::uint8_t* at) {
    return (std::uint64_t{gigevision::get32(at)} << 32) | gigevision::get32(at + 4);
}

// Chunk data as GigE Vision lays it out: walked back from the end, each
// chunk's data before its tag (id, length). Empty when the walk does not end
// exactly at the start of the payload.
std::map<std::uint32_t, std::vector<std::uint8_t>> chunksOf(const std::vector<std::uint8_t>& payload) {
    std::map<std::uint32_t, std::vector<std::uint8_t>> chunks;
    std::size_t end = payload.size();
    while (end >= 8) {
        const std::uint32_t id = gigevision::get32(&payload[end - 8]);
        const std::uint32_t length = gigevision::get32(&payload[end - 4]);
        if (length > end - 8) return {};
        const std::size_t start = end - 8 - length;
        chunks[id].assign(payload.begin() + static_cast<std::ptrdiff_t>(start),
                          payload.begin() + static_cast<std::ptrdiff_t>(start + length));
        end = start;
    }
    if (end != 0) return {};
    return chunks;
}

TEST_F(StreamTest, ChunkDataFollowsTheImageTaggedWithTheDescriptionsChunkIds) {
    startCamera("CSIM-CHUNKWIRE", {"--seed", seedFile("Width=64\nHeight=48\nPixelFormat=Mono8\n")}, chunkDescription());
    std::uint16_t status = 0xffff;
    ASSERT_TRUE(control.writeRegister(kPrivilegeRegister, 2, status));
    ASSERT_TRUE(control.writeRegister(kChunkModeRegister, 1, status));
    for (std::uint32_t entry = 0; entry < 5; ++entry)
        ASSERT_TRUE(control.writeRegister(kChunkEnableRegister + 4 * entry, 1, status));
    ASSERT_TRUE(control.writeRegister(0x0120, 2500, status));        // ExposureTime, whole microseconds
    ASSERT_TRUE(control.writeRegister(0x200c, 0x40d00000, status));  // Gain: 6.5 as a float
    std::uint32_t payloadSize = 0;
    ASSERT_TRUE(control.readRegister(0x2070, payloadSize));
    EXPECT_EQ(payloadSize, 64u * 48u + 8 + (16 + 8) + (12 + 8) + (4 + 8))
        << "the image, its tag and three tagged chunks";
    startStream(576);
    const auto frame = nextFrame();
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(payloadTypeOf(frame.front()), gvsp::kPayloadTypeImage | gvsp::kPayloadTypeChunkFlag);
    EXPECT_EQ(payloadTypeOf(frame.back()), gvsp::kPayloadTypeImage | gvsp::kPayloadTypeChunkFlag);
    const auto payload = payloadOf(frame);
    EXPECT_EQ(payload.size(), payloadSize);
    const auto chunks = chunksOf(payload);
    ASSERT_EQ(chunks.size(), 4u) << "the image and three chunks, each tagged";
    const auto& image = chunks.at(1);
    ASSERT_EQ(image.size(), 64u * 48u);
    for (std::size_t at = 0; at < image.size(); ++at)
        ASSERT_EQ(image[at], static_cast<std::uint8_t>(at % 64 + 2 * (at / 64))) << at;
    EXPECT_EQ(std::vector<std::uint8_t>(payload.begin(), payload.begin() + 64 * 48), image) << "the image first";
    // The frame chunk: the leader's timestamp, then the frame's id.
    const auto& frameChunk = chunks.at(kFrameChunkId);
    ASSERT_EQ(frameChunk.size(), 16u);
    const std::uint64_t leaderTicks = get64(&frame.front()[gvsp::kHeaderBytes + 4]);
    EXPECT_EQ(get64(frameChunk.data()), leaderTicks);
    EXPECT_EQ(get64(frameChunk.data() + 8), blockOf(frame.front()));
    // The exposure chunk: a big-endian double, then the gain in hundredths.
    const auto& exposure = chunks.at(kExposureChunkId);
    ASSERT_EQ(exposure.size(), 12u);
    const std::uint64_t bits = get64(exposure.data());
    double exposureUs = 0;
    std::memcpy(&exposureUs, &bits, sizeof exposureUs);
    EXPECT_EQ(exposureUs, 2500.0);
    EXPECT_EQ(gigevision::get32(exposure.data() + 8), 650u);
    EXPECT_EQ(chunks.at(kLineChunkId), std::vector<std::uint8_t>(4, 0));
}

// A PayloadSize that a formula computes without room for chunks: the frames
// go as plain images of that size rather than overrun the host's buffers.
TEST_F(StreamTest, WithoutRoomInPayloadSizeFramesGoWithoutChunks) {
    startCamera("CSIM-NOROOM", {"--seed", seedFile("Width=64\nHeight=48\nPixelFormat=Mono8\n")},
                chunkDescription(true));
    std::uint16_t status = 0xffff;
    ASSERT_TRUE(control.writeRegister(kPrivilegeRegister, 2, status));
    ASSERT_TRUE(control.writeRegister(kChunkModeRegister, 1, status));
    ASSERT_TRUE(control.writeRegister(kChunkEnableRegister, 1, status));
    startStream(576);
    const auto frame = nextFrame();
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(payloadTypeOf(frame.front()), gvsp::kPayloadTypeImage);
    EXPECT_EQ(payloadOf(frame).size(), 64u * 48u);
}

TEST_F(ControlTest, StopsAnsweringOnceTerminated) {
    startCamera("CSIM-TERM");
    GvcpClient client;
    std::uint32_t value = 0;
    ASSERT_TRUE(client.readRegister(kHeartbeatRegister, value));
    EXPECT_EQ(camera.terminate(), 128 + SIGTERM);
    EXPECT_FALSE(client.readRegister(kHeartbeatRegister, value));
}

}  // namespace
}  // namespace tevratest
