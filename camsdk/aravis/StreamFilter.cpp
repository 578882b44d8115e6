#include "StreamFilter.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace camsdk::aravis {
namespace {

// A UDP socket's filter sees the datagram from its UDP header on; the IP
// header is reached through SKF_NET_OFF.
constexpr std::uint32_t kSourceAddressOffset = 12;  // in the IP header
constexpr std::uint32_t kGvspOffset = kUdpHeaderBytes;
constexpr std::uint32_t kFormatOffset = kGvspOffset + 4;             // extended-id flag, content type
constexpr std::uint32_t kExtendedPacketIdOffset = kGvspOffset + 16;  // 32-bit packet id
constexpr std::uint32_t kExtendedIdFlag = 0x80;
constexpr std::uint32_t kStandardPacketIdMask = 0x00FFFFFF;

// A program under construction whose jumps name their targets by label,
// resolved once every label has its place.
class Program {
public:
    enum Label { Accept, Drop, Extended, LabelCount };

    void statement(std::uint16_t code, std::uint32_t k) { code_.push_back(BPF_STMT(code, k)); }
    // A conditional jump on `k`: to `whenTrue` or `whenFalse`, -1 meaning the
    // next instruction.
    void jump(std::uint16_t code, std::uint32_t k, int whenTrue, int whenFalse) {
        pending.push_back({code_.size(), whenTrue, whenFalse});
        code_.push_back(BPF_JUMP(code, k, 0, 0));
    }
    void place(Label label) { labels[label] = code_.size(); }

    std::vector<sock_filter> finish() {
        for (const Pending& entry : pending) {
            code_[entry.at].jt = offsetTo(entry.at, entry.whenTrue);
            code_[entry.at].jf = offsetTo(entry.at, entry.whenFalse);
        }
        return code_;
    }

private:
    struct Pending {
        std::size_t at;
        int whenTrue;
        int whenFalse;
    };
    std::uint8_t offsetTo(std::size_t at, int label) const {
        return label < 0 ? 0 : static_cast<std::uint8_t>(labels[label] - at - 1);
    }

    std::vector<sock_filter> code_;
    std::vector<Pending> pending;
    std::size_t labels[LabelCount] = {};
};

}  // namespace

std::uint32_t highestPacketId(std::uint32_t packetSize, std::uint64_t payloadBytes) {
    const std::uint32_t overhead = kIpHeaderBytes + kUdpHeaderBytes + kGvspExtendedHeaderBytes;
    if (packetSize <= overhead) return 0;
    const std::uint64_t perPacket = packetSize - overhead;
    const std::uint64_t dataPackets = (payloadBytes + perPacket - 1) / perPacket;
    const std::uint64_t trailer = dataPackets + 1;
    return trailer > kStandardPacketIdMask ? kStandardPacketIdMask : static_cast<std::uint32_t>(trailer);
}

std::vector<sock_filter> streamFilterProgram(const StreamFilterRules& rules) {
    const std::uint32_t highestId = highestPacketId(rules.packetSize, rules.payloadBytes);
    if (highestId == 0) return {};
    const std::uint32_t longestDatagram = rules.packetSize - kIpHeaderBytes;  // UDP header included
    Program program;
    program.statement(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_NET_OFF) + kSourceAddressOffset);
    program.jump(BPF_JMP | BPF_JEQ | BPF_K, rules.cameraAddress, -1, Program::Drop);
    if (rules.sourcePort != 0) {
        program.statement(BPF_LD | BPF_H | BPF_ABS, 0);
        program.jump(BPF_JMP | BPF_JEQ | BPF_K, rules.sourcePort, -1, Program::Drop);
    }
    program.statement(BPF_LD | BPF_W | BPF_LEN, 0);
    program.jump(BPF_JMP | BPF_JGT | BPF_K, longestDatagram, Program::Drop, -1);
    program.jump(BPF_JMP | BPF_JGE | BPF_K, kUdpHeaderBytes + kGvspHeaderBytes, -1, Program::Drop);
    program.statement(BPF_LD | BPF_B | BPF_ABS, kFormatOffset);
    program.jump(BPF_JMP | BPF_JSET | BPF_K, kExtendedIdFlag, Program::Extended, -1);
    // Standard ids: a 24-bit packet id after the format byte.
    program.statement(BPF_LD | BPF_W | BPF_ABS, kFormatOffset);
    program.statement(BPF_ALU | BPF_AND | BPF_K, kStandardPacketIdMask);
    program.jump(BPF_JMP | BPF_JGT | BPF_K, highestId, Program::Drop, Program::Accept);
    program.place(Program::Extended);
    program.statement(BPF_LD | BPF_W | BPF_LEN, 0);
    program.jump(BPF_JMP | BPF_JGE | BPF_K, kUdpHeaderBytes + kGvspExtendedHeaderBytes, -1, Program::Drop);
    program.statement(BPF_LD | BPF_W | BPF_ABS, kExtendedPacketIdOffset);
    program.jump(BPF_JMP | BPF_JGT | BPF_K, highestId, Program::Drop, Program::Accept);
    program.place(Program::Accept);
    program.statement(BPF_RET | BPF_K, std::numeric_limits<std::uint32_t>::max());
    program.place(Program::Drop);
    program.statement(BPF_RET | BPF_K, 0);
    return program.finish();
}

std::string attachStreamFilter(int fd, const StreamFilterRules& rules) {
    std::vector<sock_filter> code = streamFilterProgram(rules);
    if (code.empty()) return "packet size " + std::to_string(rules.packetSize) + " cannot carry a GVSP header";
    sock_fprog program{};
    program.len = static_cast<unsigned short>(code.size());
    program.filter = code.data();
    if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) {
        return std::string("SO_ATTACH_FILTER: ") + std::strerror(errno);
    }
    return std::string();
}

}  // namespace camsdk::aravis
