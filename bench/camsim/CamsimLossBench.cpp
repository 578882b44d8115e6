// Frames through packet loss, each case unloaded and then loaded (2 x nproc
// busy processes, BusyLoad.h, started and ended here):
// - tevra-camsim streams 1280x1024 Mono8 at 100 frames per second, dropping a
//   share of its payload packets on first send, and the library
//   (TevraCamera::grabImage over the Aravis provider) grabs 300 frames. Each
//   frame that arrives is checked against the pattern.
// - Aravis's own simulator at 100 frames per second with 1 % of its data
//   packets dropped by iptables: whole frames of the library beside Aravis
//   alone, medians of 7 interleaved runs (FakeCameraLoss.h); target: the
//   library's median at least Aravis's.
// tevra-camsim cases:
//   loss 1 %, resend on    target: at least 299 of 300 complete, none corrupt
//   loss 5 %, resend on    target: at least 297 of 300 complete, none corrupt
//   loss 5 %, no resend    the damaged frames are refused, none corrupt
// Frames the camera made that never reached the host at all are counted from
// the frame numbers before and after (each getFrameNumber takes one frame).
// Prints one line per case and exits 1 when a target is missed.
//
// GigE Vision discovery broadcasts on every interface, so main first moves the
// process into a private network namespace with only loopback, and stops with
// exit status 77 where none can be made.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "BusyLoad.h"
#include "CamsimProcess.h"
#include "FakeCameraLoss.h"
#include "Gvcp.h"
#include "Gvsp.h"
#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kFrames = 300;
constexpr const char* kAddress = "127.0.0.2";
constexpr int kFramesPerSecond = 100;
constexpr int kSideBySideRounds = 7;

struct LossCase {
    const char* label;
    const char* serial;
    const char* loss;
    bool resend;
    int leastComplete;  // of kFrames; 0 when frames are expected to be refused
};

// One register of the camera read by a GVCP client of its own (reads are
// open to every host); 0 when no answer comes.
std::uint32_t readCameraRegister(std::uint32_t address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const auto command = gigevision::gvcp::readRegisterCommand(1, address);
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(gigevision::kGvcpPort);
    ::inet_pton(AF_INET, kAddress, &camera.sin_addr);
    ::sendto(fd, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&camera), sizeof camera);
    std::uint8_t answer[64] = {};
    pollfd entry{fd, POLLIN, 0};
    std::uint32_t value = 0;
    if (::poll(&entry, 1, 1000) > 0 &&
        ::recv(fd, answer, sizeof answer, 0) >= static_cast<ssize_t>(gigevision::gvcp::kHeaderBytes + 4))
        value = gigevision::get32(answer + gigevision::gvcp::kHeaderBytes);
    ::close(fd);
    return value;
}

struct Tally {
    std::uint32_t packetSize = 0;  // as the library negotiated it
    int complete = 0;
    int corrupt = 0;
    std::map<Status, int> refused;
    long long vanished = 0;  // made by the camera, never seen by the host
};

bool patterned(const cv::Mat& image) {
    if (image.type() != CV_8UC1 || image.cols != kWidth || image.rows != kHeight) return false;
    for (int y = 0; y < image.rows; ++y) {
        const auto* row = image.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x)
            if (row[x] != static_cast<std::uint8_t>(x + 2 * y)) return false;
    }
    return true;
}

// Payload packets of one frame at that packet size (IP, UDP, GVSP headers off).
unsigned payloadPackets(std::uint32_t packetSize) {
    constexpr unsigned kHeaders = gigevision::gvsp::kUdpIpOverhead + gigevision::gvsp::kHeaderBytes;
    if (packetSize <= kHeaders) return 0;
    const unsigned perPacket = packetSize - kHeaders;
    return (kWidth * kHeight + perPacket - 1) / perPacket;
}

bool runCase(const LossCase& c, const std::string& seed, Tally& tally) {
    tevratest::CamsimProcess camera;
    const std::string serial = c.serial;
    std::vector<std::string> options = {"--serial", serial, "--seed", seed, "--loss", c.loss, "--loss-seed", "1"};
    if (!c.resend) options.push_back("--no-resend");
    if (!camera.start(TEVRA_CAMSIM_PROGRAM, kAddress, TEVRA_CAMSIM_SIM_XML, options)) {
        std::fprintf(stderr, "%s: %s\n", c.label, camera.error().c_str());
        return false;
    }
    auto host = TevraCamera::createInstance(HaiKang);
    if (host->open(serial.c_str()) != TevraCamera::OK || host->setTriggerMode(0) != TevraCamera::OK ||
        host->startGrabbing() != TevraCamera::OK) {
        std::fprintf(stderr, "%s: the camera did not open and start\n", c.label);
        return false;
    }
    // Frame numbers around the run; with resend off they come from a
    // damaged frame, so take the first that arrives whole.
    auto frameNumber = [&](std::uint64_t& number) {
        for (int attempt = 0; attempt < 100; ++attempt)
            if (host->getFrameNumber(number) == TevraCamera::OK) return true;
        return false;
    };
    tally.packetSize = readCameraRegister(gigevision::reg::kStreamPacketSize) & 0xffff;
    std::uint64_t before = 0;
    const bool numbered = c.resend && frameNumber(before);
    cv::Mat image;
    for (int i = 0; i < kFrames; ++i) {
        const Status status = host->grabImage(image);
        if (status != TevraCamera::OK)
            ++tally.refused[status];
        else if (patterned(image))
            ++tally.complete;
        else
            ++tally.corrupt;
    }
    std::uint64_t after = 0;
    if (numbered && frameNumber(after))
        tally.vanished = static_cast<long long>(after - before - 1) - kFrames;
    else
        tally.vanished = -1;  // not measured
    host->close();
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string spread(const std::vector<double>& values) {
    if (values.empty()) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f", *std::min_element(values.begin(), values.end()), median(values),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

// The tevra-camsim cases; false when a target is missed.
bool camsimCases(const std::string& seed, const char* load) {
    const LossCase cases[] = {{"loss1-resend", "BL1", "0.01", true, 299},
                              {"loss5-resend", "BL5", "0.05", true, 297},
                              {"loss5-noresend", "BL5N", "0.05", false, 0}};
    bool met = true;
    for (const LossCase& c : cases) {
        Tally tally;
        if (!runCase(c, seed, tally)) {
            met = false;
            continue;
        }
        int refused = 0;
        std::string statuses;
        for (const auto& [status, count] : tally.refused) {
            refused += count;
            statuses += std::string(" ") + MV_CC_StatusName(static_cast<int>(status)) + " x" + std::to_string(count);
        }
        const bool ok = tally.corrupt == 0 && (c.leastComplete == 0 ? tally.complete + refused == kFrames
                                                                    : tally.complete >= c.leastComplete);
        met = met && ok;
        std::printf(
            "%-9s %-15s %dx%d Mono8 %d fps, payload loss %s, %u-byte packets (%u a frame): %d/%d complete, "
            "%d corrupt, %d refused%s%s, vanished %s  [%s]\n",
            load, c.label, kWidth, kHeight, kFramesPerSecond, c.loss, tally.packetSize,
            payloadPackets(tally.packetSize), tally.complete, kFrames, tally.corrupt, refused,
            statuses.empty() ? "" : " (", statuses.empty() ? "" : (statuses + ")").c_str(),
            tally.vanished < 0 ? "not measured" : std::to_string(tally.vanished).c_str(),
            ok ? "target met" : "TARGET MISSED");
        std::fflush(stdout);
    }
    return met;
}

// Aravis's simulator, the library beside Aravis alone; false when the
// library's median is below Aravis's.
bool sideBySide(const char* load) {
    const benchloss::SideBySide run = benchloss::fakeCameraUnderLoss(kSideBySideRounds, "0.01");
    if (!run.ran) {
        std::printf("%-9s arv-fake-gv-camera 100 fps, 1 %% data packets dropped: not run\n", load);
        return false;
    }
    const double ours = median(run.library);
    const double theirs = median(run.aravis);
    const double ratio = theirs > 0 ? ours / theirs : 0;
    const bool ok = ours >= theirs;
    std::printf(
        "%-9s arv-fake-gv-camera 100 fps, 1 %% data packets dropped, whole frames in 2 s (min/median/max of %d "
        "interleaved runs): library %s (given %s), Aravis alone %s (given %s), ratio %.2f  [%s]\n",
        load, kSideBySideRounds, spread(run.library).c_str(), spread(run.librarySeen).c_str(),
        spread(run.aravis).c_str(), spread(run.aravisSeen).c_str(), ratio, ok ? "target met" : "TARGET MISSED");
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main() {
    const std::string problem = tevratest::enterLoopbackNetwork(tevratest::Provider::Aravis);
    if (!problem.empty()) {
        std::fprintf(stderr, "no loopback-only network namespace (%s): benchmark not run\n", problem.c_str());
        return 77;
    }
    const std::string seed = "/tmp/tevra-bench-loss-" + std::to_string(::getpid()) + ".seed";
    std::ofstream(seed) << "Width=" << kWidth << "\nHeight=" << kHeight
                        << "\nPixelFormat=Mono8\nAcquisitionFrameRate=" << kFramesPerSecond << "\n";

    bool met = true;
    for (const bool loaded : {false, true}) {
        const char* load = loaded ? "loaded" : "unloaded";
        benchloss::BusyLoad busy(loaded ? benchloss::BusyLoad::loadedCount() : 0);
        if (loaded) std::printf("(loaded: %u busy processes)\n", benchloss::BusyLoad::loadedCount());
        met = camsimCases(seed, load) && met;
        met = sideBySide(load) && met;
    }
    std::remove(seed.c_str());
    return met ? 0 : 1;
}
