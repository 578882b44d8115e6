#include "GvspSender.h"

#include "GigEBootstrap.h"
#include "Gvsp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace camsim::gige {

namespace {

constexpr std::size_t kKeptFrames = 16;
constexpr std::uint32_t kSmallestPacket = 128;

using namespace gigevision::gvsp;
using gigevision::put16;
using gigevision::put32;

void putHeader(std::uint8_t* at, std::uint16_t blockId, std::uint8_t format, std::uint32_t packetId) {
    put16(at, 0);
    put16(at + 2, blockId);
    put32(at + 4, (std::uint32_t{format} << 24) | (packetId & 0x00ffffff));
}

std::uint16_t payloadType(const Frame& frame) {
    return frame.hasChunks ? kPayloadTypeImage | kPayloadTypeChunkFlag : kPayloadTypeImage;
}

}  // namespace

void setDoNotFragment(int fd, bool doNotFragment) {
    const int mode = doNotFragment ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    ::setsockopt(fd, IPPROTO_IP, IP_MTU_DISCOVER, &mode, sizeof mode);
}

GvspSender::GvspSender(CameraModel& cameraModel, int socketFd, LossSettings lossSettings, std::uint16_t firstId,
                       bool sendsTestPackets)
    : model(cameraModel),
      fd(socketFd),
      loss(lossSettings),
      firstBlockId(firstId == 0 ? 1 : firstId),
      testPackets(sendsTestPackets),
      dropped(lossSettings.droppedFramesPath),
      lossRandom(lossSettings.seed) {}

GvspSender::~GvspSender() { stop(); }

void GvspSender::start() {
    worker = std::thread([this] { run(); });
}

void GvspSender::stop() {
    stopping = true;
    if (worker.joinable()) worker.join();
}

void GvspSender::forget() {
    std::lock_guard<std::mutex> guard(keptLock);
    kept.clear();
}

bool GvspSender::destination(sockaddr_in& out) const {
    const std::uint32_t port = readWord(model, reg::kStreamPort) & 0xffff;
    const std::uint32_t address = readWord(model, reg::kStreamDestination);
    if (port == 0 || address == 0) return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    out.sin_addr.s_addr = htonl(address);
    return true;
}

void GvspSender::sendPacket(const SentFrame& sent, std::uint32_t packetId, const sockaddr_in& to) {
    const Frame& frame = sent.frame;
    const std::size_t room = kHeaderBytes + std::max<std::size_t>(sent.payloadPerPacket, kLeaderBytes);
    if (packet.size() < room) packet.resize(room);
    std::size_t size = kHeaderBytes;
    if (packetId == 0) {
        putHeader(packet.data(), sent.blockId, kFormatLeader, packetId);
        std::uint8_t* leader = packet.data() + kHeaderBytes;
        std::memset(leader, 0, kLeaderBytes);
        put16(leader + 2, payloadType(frame));
        const std::uint64_t ticks = deviceTicks(model, frame.timestampNs);
        put32(leader + 4, static_cast<std::uint32_t>(ticks >> 32));
        put32(leader + 8, static_cast<std::uint32_t>(ticks));
        put32(leader + 12, frame.pixelFormat);
        put32(leader + 16, frame.width);
        put32(leader + 20, frame.height);
        put32(leader + 24, frame.offsetX);
        put32(leader + 28, frame.offsetY);
        size += kLeaderBytes;
    } else if (packetId <= sent.payloadPackets) {
        putHeader(packet.data(), sent.blockId, kFormatPayload, packetId);
        const std::size_t offset = std::size_t{packetId - 1} * sent.payloadPerPacket;
        const std::size_t length = std::min<std::size_t>(sent.payloadPerPacket, frame.data.size() - offset);
        std::memcpy(packet.data() + kHeaderBytes, frame.data.data() + offset, length);
        size += length;
    } else if (packetId == sent.payloadPackets + 1) {
        putHeader(packet.data(), sent.blockId, kFormatTrailer, packetId);
        std::uint8_t* trailer = packet.data() + kHeaderBytes;
        put16(trailer, 0);
        put16(trailer + 2, payloadType(frame));
        put32(trailer + 4, frame.height);
        size += kTrailerBytes;
    } else {
        return;
    }
    ::sendto(fd, packet.data(), size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void GvspSender::run() {
    Frame frame;
    while (!stopping) {
        if (!model.nextFrame(frame, std::chrono::milliseconds(100))) continue;
        sockaddr_in to{};
        if (!destination(to)) continue;  // no stream channel open: the frame goes nowhere
        const std::uint32_t packetSizeWord = readWord(model, reg::kStreamPacketSize);
        const std::uint32_t packetSize = std::max(packetSizeWord & 0xffff, kSmallestPacket);
        const bool fragmentless = (packetSizeWord & gigevision::kPacketSizeDoNotFragment) != 0;
        if (fragmentless != doNotFragment) {
            setDoNotFragment(fd, fragmentless);
            doNotFragment = fragmentless;
        }

        const std::uint64_t frameId = frame.frameId - 1 + firstBlockId;
        // The FrameID chunk counts on past the 16-bit block id, as a camera's counter does.
        ChunkStamp stamp;
        stamp.frameId = frameId;
        stamp.timestampTicks = deviceTicks(model, frame.timestampNs);
        model.appendChunks(frame, stamp);

        std::unique_lock<std::mutex> guard(keptLock);
        SentFrame sent;
        // Block id 0 is not a frame's in GVSP: the ids run 1 to 65535.
        sent.blockId = static_cast<std::uint16_t>((frameId - 1) % 0xffff + 1);
        sent.payloadPerPacket = packetSize - static_cast<std::uint32_t>(kUdpIpOverhead + kHeaderBytes);
        sent.payloadPackets =
            static_cast<std::uint32_t>((frame.data.size() + sent.payloadPerPacket - 1) / sent.payloadPerPacket);
        std::swap(sent.frame, frame);
        sendPacket(sent, 0, to);
        bool lostPacket = false;
        for (std::uint32_t id = 1; id <= sent.payloadPackets; ++id) {
            if (loss.stallMs > 0 && id == sent.payloadPackets / 2 + 1) {
                // Resends of earlier frames go on meanwhile: the GVCP thread takes the lock.
                guard.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(loss.stallMs));
                guard.lock();
            }
            if (loss.fraction > 0 && lossDraw(lossRandom) < loss.fraction) {
                lostPacket = true;
                continue;
            }
            sendPacket(sent, id, to);
        }
        if (lostPacket) dropped.add(frameId);
        sendPacket(sent, sent.payloadPackets + 1, to);
        kept.push_back(std::move(sent));
        if (kept.size() > kKeptFrames) {
            // Reuse the oldest frame's buffer for the next one.
            std::swap(frame, kept.front().frame);
            kept.pop_front();
        }
    }
}

void GvspSender::resend(std::uint16_t blockId, std::uint32_t first, std::uint32_t last) {
    sockaddr_in to{};
    if (!destination(to)) return;
    std::lock_guard<std::mutex> guard(keptLock);
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](const SentFrame& sent) { return sent.blockId == blockId; });
    if (found == kept.end()) return;
    last = std::min(last, found->payloadPackets + 1);
    for (std::uint32_t id = first; id <= last; ++id) sendPacket(*found, id, to);
}

void GvspSender::sendTestPacket(std::uint32_t packetSize) {
    sockaddr_in to{};
    if (!testPackets || !destination(to) || packetSize <= kUdpIpOverhead) return;
    // A socket of its own, so that the flag never changes under the stream's
    // packets; from the stream's address and port (shared with the stream's
    // socket), as a camera's test packet leaves its stream channel.
    const int testFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (testFd < 0) return;
    const int on = 1;
    ::setsockopt(testFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in source{};
    socklen_t size = sizeof source;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&source), &size) == 0) {
        ::bind(testFd, reinterpret_cast<const sockaddr*>(&source), sizeof source);
    }
    setDoNotFragment(testFd, true);
    std::vector<std::uint8_t> test(packetSize - kUdpIpOverhead, 0);
    ::sendto(testFd, test.data(), test.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(testFd);
}

}  // namespace camsim::gige
