#include "U3vProtocol.h"

#include <algorithm>

namespace camsim::usb3 {

void putLe(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getLe(const std::uint8_t* in, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

std::uint16_t parseCommand(const std::uint8_t* bytes, std::size_t length, GencpCommand& out) {
    if (length < gencp::kHeaderSize || getLe(bytes, 4) != gencp::kPrefix) return gencp::kInvalidHeader;
    out.flags = static_cast<std::uint16_t>(getLe(bytes + 4, 2));
    out.command = static_cast<std::uint16_t>(getLe(bytes + 6, 2));
    const std::size_t declared = getLe(bytes + 8, 2);
    out.requestId = static_cast<std::uint16_t>(getLe(bytes + 10, 2));
    if (gencp::kHeaderSize + declared > length) return gencp::kInvalidHeader;
    const std::uint8_t* body = bytes + gencp::kHeaderSize;
    switch (out.command) {
        case gencp::kReadMemoryCmd:
            if (declared < 12) return gencp::kInvalidParameter;
            out.address = getLe(body, 8);
            out.readLength = static_cast<std::uint16_t>(getLe(body + 10, 2));
            return gencp::kSuccess;
        case gencp::kWriteMemoryCmd:
            if (declared < 8) return gencp::kInvalidParameter;
            out.address = getLe(body, 8);
            out.data = body + 8;
            out.dataLength = declared - 8;
            return gencp::kSuccess;
        default: return gencp::kNotImplemented;
    }
}

std::vector<std::uint8_t> acknowledge(std::uint16_t status, std::uint16_t command, std::uint16_t requestId,
                                      const std::uint8_t* payload, std::size_t payloadLength) {
    std::vector<std::uint8_t> out(gencp::kHeaderSize + payloadLength);
    putLe(out.data(), gencp::kPrefix, 4);
    putLe(out.data() + 4, status, 2);
    putLe(out.data() + 6, command, 2);
    putLe(out.data() + 8, payloadLength, 2);
    putLe(out.data() + 10, requestId, 2);
    if (payloadLength > 0) std::copy(payload, payload + payloadLength, out.begin() + gencp::kHeaderSize);
    return out;
}

std::vector<std::uint8_t> writeAcknowledge(std::uint16_t status, std::uint16_t requestId, std::uint16_t written) {
    std::uint8_t body[4];
    putLe(body, 0, 2);
    putLe(body + 2, written, 2);
    return acknowledge(status, gencp::kWriteMemoryAck, requestId, body, sizeof body);
}

std::vector<std::uint8_t> pendingAcknowledge(std::uint16_t requestId, std::uint16_t timeoutMs) {
    std::uint8_t body[4];
    putLe(body, 0, 2);
    putLe(body + 2, timeoutMs, 2);
    return acknowledge(gencp::kSuccess, gencp::kPendingAck, requestId, body, sizeof body);
}

std::vector<std::uint8_t> leaderPacket(const Frame& frame) {
    std::vector<std::uint8_t> out(stream::kLeaderSize, 0);
    std::uint8_t* p = out.data();
    putLe(p, stream::kLeaderPrefix, 4);
    putLe(p + 6, stream::kLeaderSize, 2);
    putLe(p + 8, frame.frameId, 8);
    putLe(p + 18, frame.hasChunks ? stream::kPayloadImageExtendedChunk : stream::kPayloadImage, 2);
    putLe(p + 20, frame.timestampNs, 8);
    putLe(p + 28, frame.pixelFormat, 4);
    putLe(p + 32, frame.width, 4);
    putLe(p + 36, frame.height, 4);
    putLe(p + 40, frame.offsetX, 4);
    putLe(p + 44, frame.offsetY, 4);
    return out;
}

std::vector<std::uint8_t> trailerPacket(std::uint64_t blockId, std::uint16_t status, std::uint64_t validPayloadSize,
                                        std::uint32_t sizeY) {
    std::vector<std::uint8_t> out(stream::kTrailerSize, 0);
    std::uint8_t* p = out.data();
    putLe(p, stream::kTrailerPrefix, 4);
    putLe(p + 6, stream::kTrailerSize, 2);
    putLe(p + 8, blockId, 8);
    putLe(p + 16, status, 2);
    putLe(p + 20, validPayloadSize, 8);
    putLe(p + 28, sizeY, 4);
    return out;
}

}  // namespace camsim::usb3
