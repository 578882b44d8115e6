#pragma once

// The USB3 Vision side of the simulated camera's bytes: the bootstrap
// register maps (ABRM, SBRM, SIRM, manifest), the control protocol's packets
// (GenCP with the 'U3VC' prefix) and the stream's leader and trailer
// ('U3VL', 'U3VT'). All multi-byte fields are little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/CameraModel.h"

namespace camsim::usb3 {

// Technology-agnostic bootstrap registers (ABRM), at address 0.
namespace abrm {
constexpr std::uint64_t kGenCpVersion = 0x0000;
constexpr std::uint64_t kManufacturerName = 0x0004;
constexpr std::uint64_t kModelName = 0x0044;
constexpr std::uint64_t kFamilyName = 0x0084;
constexpr std::uint64_t kDeviceVersion = 0x00c4;
constexpr std::uint64_t kManufacturerInfo = 0x0104;
constexpr std::uint64_t kSerialNumber = 0x0144;
constexpr std::uint64_t kUserDefinedName = 0x0184;
constexpr std::uint64_t kDeviceCapability = 0x01c4;
constexpr std::uint64_t kMaxDeviceResponseTime = 0x01cc;
constexpr std::uint64_t kManifestTableAddress = 0x01d0;
constexpr std::uint64_t kSbrmAddress = 0x01d8;
constexpr std::uint64_t kDeviceConfiguration = 0x01e0;
constexpr std::uint64_t kHeartbeatTimeout = 0x01e8;
constexpr std::uint64_t kTimestamp = 0x01f0;
constexpr std::uint64_t kAccessPrivilege = 0x0204;
constexpr std::uint64_t kProtocolEndianness = 0x0208;
constexpr std::uint64_t kImplementationEndianness = 0x020c;
constexpr std::size_t kSize = 0x0210;
constexpr std::size_t kStringSize = 64;
}  // namespace abrm

// Technology-specific bootstrap registers (SBRM), relative to their base.
namespace sbrm {
constexpr std::uint64_t kU3vVersion = 0x0000;
constexpr std::uint64_t kU3vcpCapability = 0x0004;
constexpr std::uint64_t kU3vcpConfiguration = 0x000c;
constexpr std::uint64_t kMaxCmdTransfer = 0x0014;
constexpr std::uint64_t kMaxAckTransfer = 0x0018;
constexpr std::uint64_t kNumStreamChannels = 0x001c;
constexpr std::uint64_t kSirmAddress = 0x0020;
constexpr std::uint64_t kSirmLength = 0x0028;
constexpr std::uint64_t kEirmAddress = 0x002c;
constexpr std::uint64_t kEirmLength = 0x0034;
constexpr std::uint64_t kIidc2Address = 0x0038;
constexpr std::uint64_t kCurrentSpeed = 0x0040;
constexpr std::size_t kSize = 0x0044;
}  // namespace sbrm

// Streaming interface registers (SIRM), relative to their base.
namespace sirm {
constexpr std::uint64_t kInfo = 0x0000;
constexpr std::uint64_t kControl = 0x0004;
constexpr std::uint64_t kReqPayloadSize = 0x0008;
constexpr std::uint64_t kReqLeaderSize = 0x0010;
constexpr std::uint64_t kReqTrailerSize = 0x0014;
constexpr std::uint64_t kMaxLeaderSize = 0x0018;
constexpr std::uint64_t kPayloadSize = 0x001c;
constexpr std::uint64_t kPayloadCount = 0x0020;
constexpr std::uint64_t kTransfer1Size = 0x0024;
constexpr std::uint64_t kTransfer2Size = 0x0028;
constexpr std::uint64_t kMaxTrailerSize = 0x002c;
constexpr std::size_t kSize = 0x0030;
constexpr std::uint32_t kStreamEnable = 0x1;
}  // namespace sirm

// GenCP over USB: commands and acknowledges.
namespace gencp {
constexpr std::uint32_t kPrefix = 0x43563355;  // "U3VC"
constexpr std::uint16_t kReadMemoryCmd = 0x0800;
constexpr std::uint16_t kReadMemoryAck = 0x0801;
constexpr std::uint16_t kWriteMemoryCmd = 0x0802;
constexpr std::uint16_t kWriteMemoryAck = 0x0803;
constexpr std::uint16_t kPendingAck = 0x0805;
constexpr std::uint16_t kFlagRequestAck = 1u << 14;
constexpr std::size_t kHeaderSize = 12;

constexpr std::uint16_t kSuccess = 0x0000;
constexpr std::uint16_t kNotImplemented = 0x8001;
constexpr std::uint16_t kInvalidParameter = 0x8002;
constexpr std::uint16_t kInvalidAddress = 0x8003;
constexpr std::uint16_t kAccessDenied = 0x8006;
constexpr std::uint16_t kInvalidHeader = 0x800e;
}  // namespace gencp

// One command as the host sent it. `data` points into the caller's bytes.
struct GencpCommand {
    std::uint16_t flags = 0;
    std::uint16_t command = 0;
    std::uint16_t requestId = 0;
    std::uint64_t address = 0;
    std::uint16_t readLength = 0;        // read memory
    const std::uint8_t* data = nullptr;  // write memory
    std::size_t dataLength = 0;
};

// Parses a command; on failure returns the GenCP status to answer with
// (kInvalidHeader for no prefix or a short packet, kNotImplemented for an
// unknown command) and sets what of the header could be read.
std::uint16_t parseCommand(const std::uint8_t* bytes, std::size_t length, GencpCommand& out);

// An acknowledge: header (status, command, id) then `payload`.
std::vector<std::uint8_t> acknowledge(std::uint16_t status, std::uint16_t command, std::uint16_t requestId,
                                      const std::uint8_t* payload = nullptr, std::size_t payloadLength = 0);
// A write acknowledge: reserved 16 bits, then the bytes written.
std::vector<std::uint8_t> writeAcknowledge(std::uint16_t status, std::uint16_t requestId, std::uint16_t written);
// A pending acknowledge: the host waits up to `timeoutMs` more for the answer.
std::vector<std::uint8_t> pendingAcknowledge(std::uint16_t requestId, std::uint16_t timeoutMs);

// Stream packets.
namespace stream {
constexpr std::uint32_t kLeaderPrefix = 0x4c563355;   // "U3VL"
constexpr std::uint32_t kTrailerPrefix = 0x54563355;  // "U3VT"
constexpr std::size_t kLeaderSize = 52;
constexpr std::size_t kTrailerSize = 32;
constexpr std::uint16_t kPayloadImage = 0x0001;
// Image data followed by chunks (extended chunk mode), little-endian tags.
constexpr std::uint16_t kPayloadImageExtendedChunk = 0x4001;
constexpr std::uint16_t kStatusOk = 0x0000;
constexpr std::uint16_t kStatusDataOverrun = 0xa101;
}  // namespace stream

// The leader of `frame`: its id as the block id, its timestamp, pixel format,
// size and offsets, and the payload type with chunks where it carries them.
std::vector<std::uint8_t> leaderPacket(const Frame& frame);
std::vector<std::uint8_t> trailerPacket(std::uint64_t blockId, std::uint16_t status, std::uint64_t validPayloadSize,
                                        std::uint32_t sizeY);

// Little-endian helpers for register images.
void putLe(std::uint8_t* out, std::uint64_t value, std::size_t bytes);
std::uint64_t getLe(const std::uint8_t* in, std::size_t bytes);

}  // namespace camsim::usb3
