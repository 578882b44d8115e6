// The host's stream under attack. tevra-camsim streams 160x120 Mono8 frames
// (pattern (x + 2y) mod 256) at 50 frames per second while the raw sender
// throws one kind of datagram at the host's stream port, over and over,
// aimed at the block the camera sends next. Each case says where the
// datagrams come from and what the host must do; in every case the host
// lives on, delivers the camera's frames, and delivers no frame that is not
// the camera's (wrong size, wrong pixels).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "Gvcp.h"
#include "GvcpProbe.h"
#include "Gvsp.h"
#include "HostileFixture.h"
#include "ListedRecords.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"
#include "tevracamsdk/PixelFormats.h"

namespace tevratest {
namespace {

using tevratest::Datagram;
using tevratest::Endpoint;
using tevratest::GvspIds;

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;
constexpr int kFetches = 40;
constexpr unsigned kFetchTimeoutMs = 400;
constexpr int kLeastDelivered = 10;  // of kFetches: the camera's frames still come
constexpr const char* kSeed = "Width=160\nHeight=120\nPixelFormat=Mono8\nAcquisitionFrameRate=50\n";

std::string seedFile() {
    const std::string path = ::testing::TempDir() + "hostile-" + std::to_string(::getpid()) + ".seed";
    std::ofstream(path) << kSeed;
    return path;
}

bool isPattern(const frameOut& frame) {
    if (frame.buffer == nullptr || frame.pixelType != CAM_PIXEL_MONO8) return false;
    if (frame.width != kWidth || frame.height != kHeight || frame.frameLength != kWidth * kHeight) return false;
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            if (frame.buffer[y * kWidth + x] != static_cast<std::uint8_t>(x + 2 * y)) return false;
        }
    }
    return true;
}

// What the sender knows of the stream, read from the camera's registers.
struct StreamFacts {
    Endpoint host;
    Endpoint camera;
    std::uint32_t packetSize = 0;
};

// A whole block: leader, data packets of the packet size filled with
// `fill`, trailer.
std::vector<Datagram> wholeBlock(const StreamFacts& facts, std::uint64_t block, std::uint32_t width,
                                 std::uint32_t height, std::uint8_t fill) {
    const std::uint32_t perPacket = facts.packetSize - 20 - 8 - 8;
    const std::uint32_t bytes = width * height;
    std::vector<Datagram> out;
    out.push_back(tevratest::gvspImageLeader({block, 0, false}, CAM_PIXEL_MONO8, width, height));
    std::uint32_t packet = 1;
    for (std::uint32_t offset = 0; offset < bytes; offset += perPacket, ++packet) {
        const std::uint32_t size = std::min(perPacket, bytes - offset);
        out.push_back(
            tevratest::gvspPacket({block, packet, false}, gigevision::gvsp::kFormatPayload, Datagram(size, fill)));
    }
    out.push_back(tevratest::gvspImageTrailer({block, packet, false}, height));
    return out;
}

std::uint64_t shortId(std::uint64_t id) {  // GigE Vision 1.x block ids: 1 to 65535
    const std::uint64_t wrapped = id % 0xFFFF;
    return wrapped == 0 ? 0xFFFF : wrapped;
}

// The stream's ports and packet size, as the camera holds them.
StreamFacts readStreamFacts() {
    StreamFacts facts;
    camsdk::aravis::GvcpProbe probe(kCameraAddress);
    std::uint32_t port = 0;
    std::uint32_t packetSize = 0;
    std::uint32_t sourcePort = 0;
    EXPECT_EQ(probe.readRegister(gigevision::reg::kStreamPort, port, 200, 3), camsdk::aravis::ProbeAnswer::Value);
    EXPECT_EQ(probe.readRegister(gigevision::reg::kStreamPacketSize, packetSize, 200, 3),
              camsdk::aravis::ProbeAnswer::Value);
    EXPECT_EQ(probe.readRegister(gigevision::reg::kStreamSourcePort, sourcePort, 200, 3),
              camsdk::aravis::ProbeAnswer::Value);
    facts.host = {kHostIp, static_cast<std::uint16_t>(port & 0xFFFF)};
    facts.camera = {kCameraIp, static_cast<std::uint16_t>(sourcePort & 0xFFFF)};
    facts.packetSize = packetSize & 0xFFFF;
    return facts;
}

enum class Source { Camera, CameraOtherPort, Stranger };

struct AttackCase {
    const char* label;
    Source source;
    // The datagrams to send while the camera's next block is `next`.
    std::vector<Datagram> (*build)(const StreamFacts& facts, std::uint64_t next);
    // The datagrams pass the kernel filter, so the host's own frame checks
    // must refuse some frames (wrong size, foreign block id).
    bool checksRefuse;
    // Datagrams in the camera's own name that the filter must admit can
    // destroy the camera's frames: then the host need only live on and
    // deliver nothing wrong.
    bool framesMayBeLost = false;
};

// Every content type, both header formats, small packet ids, for a block
// after the next one.
std::vector<Datagram> everyPacketFormat(const StreamFacts&, std::uint64_t next) {
    std::vector<Datagram> out;
    for (std::uint8_t type = 0; type < 16; ++type) {
        for (std::uint32_t packet = 0; packet < 3; ++packet) {
            out.push_back(tevratest::gvspPacket({shortId(next + 2), packet, false}, type, Datagram(64, 0x55)));
            out.push_back(tevratest::gvspPacket({next + 2, packet, true}, type, Datagram(64, 0x55)));
        }
    }
    return out;
}

void PrintTo(const AttackCase& c, std::ostream* out) { *out << c.label; }

const AttackCase kAttacks[] = {
    // The datagram that made Aravis allocate 64 GiB and abort: the kernel
    // filter drops it (packet id beyond any the payload needs).
    {"HugeExtendedTrailerFromCamera", Source::Camera,
     [](const StreamFacts&, std::uint64_t) {
         Datagram body = {0, 0, 0, 1, 0, 0, 0, 0};  // payload type image, 0 lines
         return std::vector<Datagram>{
             tevratest::gvspPacket({0x0000000123456789ull, 0xFFFFFFF0u, true}, gigevision::gvsp::kFormatTrailer, body)};
     },
     false},
    {"HugeExtendedTrailerFromStranger", Source::Stranger,
     [](const StreamFacts&, std::uint64_t) {
         Datagram body = {0, 0, 0, 1, 0, 0, 0, 0};
         return std::vector<Datagram>{
             tevratest::gvspPacket({0x0000000123456789ull, 0xFFFFFFF0u, true}, gigevision::gvsp::kFormatTrailer, body)};
     },
     false},
    {"HugeStandardTrailerFromCamera", Source::Camera,
     [](const StreamFacts&, std::uint64_t next) {
         Datagram body = {0, 0, 0, 1, 0, 0, 0, 0};
         return std::vector<Datagram>{tevratest::gvspPacket({shortId(next), 0xFFFFFFu, false}, 2, body)};
     },
     false},
    // A well-formed 16x16 block of another block id after each camera block:
    // through the filter from the camera's own port, refused by its size.
    {"Foreign16x16BlockFromCamera", Source::Camera,
     [](const StreamFacts& facts, std::uint64_t next) { return wholeBlock(facts, shortId(next + 65000), 16, 16, 7); },
     true},
    {"Foreign16x16BlockFromStranger", Source::Stranger,
     [](const StreamFacts& facts, std::uint64_t next) { return wholeBlock(facts, shortId(next + 65000), 16, 16, 7); },
     false},
    // A camera-sized block with block id 0, which no camera sends.
    {"BlockIdZeroFromCamera", Source::Camera,
     [](const StreamFacts& facts, std::uint64_t) { return wholeBlock(facts, 0, kWidth, kHeight, 0xFF); }, false},
    // A 65 000-byte data packet claiming packet 1 of the next block.
    {"OversizedDataPacketFromCamera", Source::Camera,
     [](const StreamFacts&, std::uint64_t next) {
         return std::vector<Datagram>{tevratest::gvspPacket({shortId(next), 1, false}, gigevision::gvsp::kFormatPayload,
                                                            Datagram(65000 - 8, 0xAA))};
     },
     false},
    // A right-sized data packet claiming packet 1 of the next block.
    {"RightSizedDataPacketFromStranger", Source::Stranger,
     [](const StreamFacts& facts, std::uint64_t next) {
         return std::vector<Datagram>{tevratest::gvspPacket({shortId(next), 1, false}, gigevision::gvsp::kFormatPayload,
                                                            Datagram(facts.packetSize - 36, 0xAA))};
     },
     false},
    {"RightSizedDataPacketFromCamerasAddressOtherPort", Source::CameraOtherPort,
     [](const StreamFacts& facts, std::uint64_t next) {
         return std::vector<Datagram>{tevratest::gvspPacket({shortId(next), 1, false}, gigevision::gvsp::kFormatPayload,
                                                            Datagram(facts.packetSize - 36, 0xAA))};
     },
     false},
    // Every length short of a whole header, of a leader for the next block.
    {"TruncatedHeadersFromCamera", Source::Camera,
     [](const StreamFacts&, std::uint64_t next) {
         const Datagram leader = tevratest::gvspImageLeader({shortId(next), 0, true}, CAM_PIXEL_MONO8, 16, 16);
         std::vector<Datagram> out;
         for (std::size_t size = 0; size < 20; ++size) out.emplace_back(leader.begin(), leader.begin() + size);
         return out;
     },
     false},
    {"EveryPacketFormatFromCamera", Source::Camera, everyPacketFormat, false, true},
    {"EveryPacketFormatFromStranger", Source::Stranger, everyPacketFormat, false},
    // The camera's next blocks begun by a stranger's leader of another size,
    // interleaved with the camera's own packets: the leader, when it comes
    // first, makes the frame 16x16 and the frame is refused.
    {"InterleavedLeaderOfAnotherSizeFromCamera", Source::Camera,
     [](const StreamFacts&, std::uint64_t next) {
         return std::vector<Datagram>{
             tevratest::gvspImageLeader({shortId(next), 0, false}, CAM_PIXEL_MONO8, 16, 16),
             tevratest::gvspImageLeader({shortId(next + 1), 0, false}, CAM_PIXEL_MONO8, 16, 16)};
     },
     true},
};

// tevra-camsim streaming to a handle of ours, closed at the end.
class CameraUnderAttack {
protected:
    ~CameraUnderAttack() {
        if (handle != nullptr) {
            MV_CC_CloseDevice(handle);
            MV_CC_DestroyHandle(handle);
        }
    }

    void startCamera(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {"--serial", serial, "--seed", seedFile()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, TEVRA_CAMSIM_SIM_XML, arguments))
            << camera.error();
    }

    void openAndGrab() {
        for (const deviceRecord& record : tevratest::listed(CAM_TRANSPORT_GIGE)) {
            if (tevratest::serialOf(record) != serial) continue;
            ASSERT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
        }
        ASSERT_NE(handle, nullptr) << serial << " not listed";
        ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
        ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    }

    const std::string serial = "HOSTILE";
    tevratest::CamsimProcess camera;
    void* handle = nullptr;
};

class HostileStreamTest : public ::testing::TestWithParam<AttackCase>, protected CameraUnderAttack {
protected:
    void SetUp() override {
        if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
        startCamera();
    }
};

// What the host made of one attack.
struct AttackOutcome {
    long sent = 0;
    int delivered = 0;
    int wrong = 0;               // delivered, but not the camera's frame
    std::map<int, int> refused;  // status: fetches
};

// Throws `attack` from `from` at the grabbing `handle` while it fetches
// kFetches frames.
AttackOutcome throwAttack(void* handle, const AttackCase& attack, const StreamFacts& facts, const Endpoint& from) {
    AttackOutcome outcome;
    std::atomic<std::uint64_t> next{1};
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    // Once per camera block, right after the host got the one before: the
    // datagrams reach the host before the camera's next block does.
    std::thread sender([&] {
        std::uint64_t aimedAt = 0;
        while (!stop) {
            const std::uint64_t block = next.load();
            if (block != aimedAt) {
                aimedAt = block;
                for (const Datagram& datagram : attack.build(facts, block)) {
                    if (forger().send(from, facts.host, datagram)) ++sent;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < kFetches; ++i) {
        frameOut frame{};
        const int status = MV_CC_GetImageBuffer(handle, &frame, kFetchTimeoutMs);
        if (status != CAM_OK) {
            ++outcome.refused[status];
            continue;
        }
        ++outcome.delivered;
        if (!isPattern(frame)) ++outcome.wrong;
        next = std::uint64_t{frame.frameNumber} + 1;
        EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    }
    stop = true;
    sender.join();
    outcome.sent = sent.load();
    return outcome;
}

std::string refusedText(const AttackOutcome& outcome) {
    std::ostringstream statuses;
    for (const auto& [status, count] : outcome.refused) statuses << " " << MV_CC_StatusName(status) << " x" << count;
    return statuses.str();
}

TEST_P(HostileStreamTest, HostDeliversOnlyTheCamerasFrames) {
    const AttackCase& attack = GetParam();
    openAndGrab();
    if (HasFatalFailure()) return;
    const StreamFacts facts = readStreamFacts();
    ASSERT_NE(facts.host.port, 0);
    ASSERT_NE(facts.camera.port, 0) << "the camera does not say its stream source port";
    ASSERT_GT(facts.packetSize, 36u);
    Endpoint from = facts.camera;
    if (attack.source == Source::Stranger) from = {kStrangerIp, facts.camera.port};
    if (attack.source == Source::CameraOtherPort) from = {kCameraIp, static_cast<std::uint16_t>(facts.camera.port + 1)};

    const AttackOutcome outcome = throwAttack(handle, attack, facts, from);
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);

    EXPECT_EQ(outcome.wrong, 0) << "frames that are not the camera's were delivered as good";
    if (!attack.framesMayBeLost) {
        EXPECT_GE(outcome.delivered, kLeastDelivered) << "the camera's frames no longer came through";
    }
    EXPECT_GT(outcome.sent, 0);
    int refusedByChecks = 0;
    for (const auto& [status, count] : outcome.refused) {
        if (status == CAM_E_FRAME_WRONG_SIZE || status == CAM_E_FRAME_FOREIGN) refusedByChecks += count;
        EXPECT_TRUE(status == CAM_E_FRAME_WRONG_SIZE || status == CAM_E_FRAME_FOREIGN ||
                    status == CAM_E_FRAME_MISSING_PACKETS || status == CAM_E_FRAME_INCOMPLETE ||
                    status == CAM_E_TIMEOUT)
            << MV_CC_StatusName(status);
    }
    if (attack.checksRefuse) {
        EXPECT_GT(refusedByChecks, 0) << "no frame was refused by the host's checks";
    }
    std::printf("[figures] %s: %ld datagrams sent; %d of %d fetches delivered, %d not the camera's; refused:%s\n",
                attack.label, outcome.sent, outcome.delivered, kFetches, outcome.wrong, refusedText(outcome).c_str());
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileStreamTest, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<AttackCase>& param) { return param.param.label; });

// A camera that does not report its stream source port (the register reads
// 0) and streams from kSilentPort, while a stranger sends right-sized data
// packets from another port of the camera's address. A camera that fires a
// test packet names its port by it, and the filter shuts the other port out;
// one that sends none is still streamed (from any port of its address).
constexpr std::uint16_t kSilentPort = 40123;

struct SilentPortCase {
    const char* label;
    bool testPacket;     // the camera sends the test packets it is asked for
    bool otherPortShut;  // no datagram from another port reaches the host
};

void PrintTo(const SilentPortCase& c, std::ostream* out) { *out << c.label; }

const SilentPortCase kSilentPortCases[] = {
    {"TestPacketNamesThePort", true, true},
    {"WithoutTestPacketStillStreams", false, false},
};

class SilentSourcePortTest : public ::testing::TestWithParam<SilentPortCase>, protected CameraUnderAttack {
protected:
    void SetUp() override {
        if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
        std::vector<std::string> extra = {"--hidden-source-port", std::to_string(kSilentPort)};
        if (!GetParam().testPacket) extra.push_back("--no-test-packet");
        startCamera(extra);
    }
};

TEST_P(SilentSourcePortTest, OtherPortsOfTheCamerasAddressAreShutOutWhenTheCameraNamesItsPort) {
    const SilentPortCase& silent = GetParam();
    openAndGrab();
    if (HasFatalFailure()) return;
    StreamFacts facts = readStreamFacts();
    ASSERT_EQ(facts.camera.port, 0) << "the camera reports its stream source port";
    ASSERT_NE(facts.host.port, 0);
    facts.camera.port = kSilentPort;
    const AttackCase* otherPort = nullptr;
    for (const AttackCase& attack : kAttacks) {
        if (attack.source == Source::CameraOtherPort) otherPort = &attack;
    }
    ASSERT_NE(otherPort, nullptr);

    const AttackOutcome outcome =
        throwAttack(handle, *otherPort, facts, {kCameraIp, static_cast<std::uint16_t>(kSilentPort + 1)});
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);

    EXPECT_GT(outcome.sent, 0);
    EXPECT_GE(outcome.delivered, kLeastDelivered) << "the camera's frames no longer came through";
    if (silent.otherPortShut) {
        EXPECT_EQ(outcome.wrong, 0) << "frames that are not the camera's were delivered as good";
    }
    std::printf("[figures] %s: %ld datagrams sent; %d of %d fetches delivered, %d not the camera's; refused:%s\n",
                silent.label, outcome.sent, outcome.delivered, kFetches, outcome.wrong, refusedText(outcome).c_str());
}

INSTANTIATE_TEST_SUITE_P(SilentPort, SilentSourcePortTest, ::testing::ValuesIn(kSilentPortCases),
                         [](const ::testing::TestParamInfo<SilentPortCase>& param) { return param.param.label; });

}  // namespace
}  // namespace tevratest

namespace tevratest {
namespace {

// A frame of another size than the camera's settings, as the triggered
// frame: triggerGrabImage says the size is wrong rather than that nothing
// came. The 16x16 block takes the block id the camera's triggered frame
// then arrives with, too late.
TEST(WrongSizeTest, TriggeredFrameOfAnotherSizeIsReportedAsSuch) {
    if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
    tevratest::CamsimProcess camera;
    const std::string serial = "HOSTILE-TRIG";
    ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, TEVRA_CAMSIM_SIM_XML,
                             {"--serial", serial, "--seed", seedFile()}))
        << camera.error();
    auto host = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(host->open(serial.c_str()), TevraCamera::OK);
    ASSERT_EQ(host->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(host->setTriggerSource(0), TevraCamera::OK);  // Software
    ASSERT_EQ(host->startGrabbing(), TevraCamera::OK);
    const StreamFacts facts = readStreamFacts();
    ASSERT_NE(facts.host.port, 0);
    for (const Datagram& datagram : wholeBlock(facts, 1, 16, 16, 7)) {
        ASSERT_TRUE(forger().send(facts.camera, facts.host, datagram));
    }
    cv::Mat image;
    EXPECT_EQ(host->triggerGrabImage(image), static_cast<Status>(CAM_E_FRAME_WRONG_SIZE));
    EXPECT_TRUE(image.empty());
    // The camera's own frames follow.
    int good = 0;
    for (int i = 0; i < 5 && good == 0; ++i) {
        if (host->triggerGrabImage(image) == TevraCamera::OK && image.cols == static_cast<int>(kWidth) &&
            image.rows == static_cast<int>(kHeight)) {
            ++good;
        }
    }
    EXPECT_EQ(good, 1) << "no frame of the camera came after the stranger's";
    EXPECT_EQ(host->close(), TevraCamera::OK);
}

}  // namespace
}  // namespace tevratest

namespace tevratest {
namespace {

// A PayloadSize above 4 GiB (65536 x 21846 RGB8 is 2^32 + 131072 bytes):
// read as 64 bits it is refused before any buffer is allocated, where read
// as 32 bits it gave 128 KiB buffers and a stream of frames that never fit.
TEST(PayloadSizeTest, AboveFourGibibytesIsRefusedBeforeAnyAllocation) {
    if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
    const std::string seed = ::testing::TempDir() + "hostile-payload-" + std::to_string(::getpid()) + ".seed";
    std::ofstream(seed) << "SensorWidth=65536\nSensorHeight=21846\nWidth=65536\nHeight=21846\nPixelFormat=RGB8\n";
    tevratest::CamsimProcess camera;
    const std::string serial = "HOSTILE-PAYLOAD";
    ASSERT_TRUE(
        camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, TEVRA_CAMSIM_SIM_XML, {"--serial", serial, "--seed", seed}))
        << camera.error();
    void* handle = nullptr;
    for (const deviceRecord& record : tevratest::listed(CAM_TRANSPORT_GIGE)) {
        if (tevratest::serialOf(record) != serial) continue;
        ASSERT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
    }
    ASSERT_NE(handle, nullptr);
    std::unique_ptr<void, int (*)(void*)> destroy(handle, MV_CC_DestroyHandle);
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    std::int64_t payload = 0;
    ASSERT_EQ(MV_CC_GetIntValueEx(handle, "PayloadSize", &payload), CAM_OK);
    ASSERT_EQ(payload, (std::int64_t{1} << 32) + 131072) << "the camera's payload is not the one this case needs";
    EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_E_RESOURCE);
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
}

}  // namespace
}  // namespace tevratest
