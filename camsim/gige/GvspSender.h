#pragma once

// The stream channel: each frame the model makes goes out as GVSP leader,
// payload packets of the negotiated size and trailer, to the destination the
// host wrote; the last frames are kept so that packets the host asks for
// again can be resent. Loss injection drops payload packets on first send; a
// stall holds each frame back halfway through its payload, as a sender that a
// busy machine does not schedule for a while. The path is modelled as a real
// network has it: packets go out with IP's do-not-fragment flag when the host
// set the packet size register's bit for it (test packets always), and the
// kernel then refuses (EMSGSIZE) every one larger than the outgoing
// interface's MTU, so it never arrives.

#include "CameraModel.h"
#include "DroppedFrames.h"

#include <netinet/in.h>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace camsim::gige {

struct LossSettings {
    double fraction = 0;  // of payload packets dropped on first send
    std::uint64_t seed = 1;
    unsigned stallMs = 0;           // pause halfway through each frame's payload packets
    std::string droppedFramesPath;  // where the frames it took are listed (DroppedFrames.h); empty: nowhere
};

// Sets IP_MTU_DISCOVER on the UDP socket `fd`: with `doNotFragment`, datagrams
// above the path's MTU are refused instead of fragmented.
void setDoNotFragment(int fd, bool doNotFragment);

class GvspSender {
public:
    // Each acquisition's first frame goes out with block id `firstBlockId`.
    // `testPackets` false: a camera that never sends the test packet it is
    // asked for.
    GvspSender(CameraModel& model, int socketFd, LossSettings loss, std::uint16_t firstBlockId = 1,
               bool testPackets = true);
    ~GvspSender();
    GvspSender(const GvspSender&) = delete;
    GvspSender& operator=(const GvspSender&) = delete;

    void start();
    void stop();

    // Sends again packets first..last of block `blockId`, if still kept.
    void resend(std::uint16_t blockId, std::uint32_t first, std::uint32_t last);
    // A test packet of `packetSize` bytes on the wire, for the host's packet
    // size negotiation.
    void sendTestPacket(std::uint32_t packetSize);

    // Kept frames are dropped when the host's stream channel closes.
    void forget();

private:
    struct SentFrame {
        std::uint16_t blockId = 0;
        Frame frame;
        std::uint32_t payloadPerPacket = 0;
        std::uint32_t payloadPackets = 0;
    };

    void run();
    bool destination(sockaddr_in& out) const;
    void sendPacket(const SentFrame& sent, std::uint32_t packetId, const sockaddr_in& to);

    CameraModel& model;
    const int fd;
    const LossSettings loss;
    const std::uint16_t firstBlockId;
    const bool testPackets;
    bool doNotFragment = false;  // as last applied to `fd`, by the worker
    DroppedFrames dropped;
    std::mt19937_64 lossRandom;
    std::uniform_real_distribution<double> lossDraw{0.0, 1.0};
    std::atomic<bool> stopping{false};
    std::thread worker;

    std::mutex keptLock;
    std::deque<SentFrame> kept;
    std::vector<std::uint8_t> packet;  // guarded by keptLock
};

}  // namespace camsim::gige
