#pragma once

// GigE Vision's control protocol (GVCP) and the bootstrap registers it
// reaches, as both sides of this project speak it: tevra-camsim's camera
// (camsim/gige), the aravis provider's own register read
// (camsdk/aravis/GvcpProbe) and the tests and benchmarks that talk to a
// camera directly.
//
// A command is an 8-byte header (key 0x42, flags, command, data length,
// request id) and its data; an acknowledge is an 8-byte header (status,
// acknowledge code, data length, request id) and its data. Every field and
// register is big-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "BigEndian.h"

namespace gigevision {

// Every camera listens for commands, discovery broadcasts among them, here.
constexpr std::uint16_t kGvcpPort = 3956;

namespace gvcp {

constexpr std::uint8_t kCommandKey = 0x42;
constexpr std::uint8_t kAckRequired = 0x01;
// On PACKETRESEND: 64-bit block ids. On DISCOVERY the same bit allows the
// camera to answer by broadcast.
constexpr std::uint8_t kExtendedIds = 0x10;
constexpr std::size_t kHeaderBytes = 8;

enum Command : std::uint16_t {
    kDiscovery = 0x0002,
    kPacketResend = 0x0040,
    kReadRegister = 0x0080,
    kWriteRegister = 0x0082,
    kReadMemory = 0x0084,
    kWriteMemory = 0x0086,
};

// A command's acknowledge code is the command's plus one.
constexpr std::uint16_t ackOf(std::uint16_t command) { return static_cast<std::uint16_t>(command + 1); }

enum Status : std::uint16_t {
    kSuccess = 0x0000,
    kNotImplemented = 0x8001,
    kInvalidParameter = 0x8002,
    kWriteProtect = 0x8004,
    kBadAlignment = 0x8005,
    kAccessDenied = 0x8006,
};

// READREG of one register, acknowledge required, as it goes on the wire.
constexpr std::size_t kReadRegisterBytes = kHeaderBytes + 4;
inline std::array<std::uint8_t, kReadRegisterBytes> readRegisterCommand(std::uint16_t requestId,
                                                                        std::uint32_t address) {
    std::array<std::uint8_t, kReadRegisterBytes> command{};
    command[0] = kCommandKey;
    command[1] = kAckRequired;
    put16(command.data() + 2, kReadRegister);
    put16(command.data() + 4, 4);
    put16(command.data() + 6, requestId);
    put32(command.data() + 8, address);
    return command;
}

// DISCOVERY, acknowledge required, as discovery tools send it: request id
// 0xffff, which the acknowledges carry back. `broadcastAck` lets the camera
// answer by broadcast (kExtendedIds has that meaning on DISCOVERY).
inline std::array<std::uint8_t, kHeaderBytes> discoveryCommand(bool broadcastAck = false) {
    std::array<std::uint8_t, kHeaderBytes> command{};
    command[0] = kCommandKey;
    command[1] = static_cast<std::uint8_t>(kAckRequired | (broadcastAck ? kExtendedIds : 0));
    put16(command.data() + 2, kDiscovery);
    put16(command.data() + 4, 0);
    put16(command.data() + 6, 0xffff);
    return command;
}

}  // namespace gvcp

// The bootstrap registers, 32-bit words; the text fields are as many bytes
// as said.
namespace reg {
constexpr std::uint32_t kVersion = 0x0000;
constexpr std::uint32_t kDeviceMode = 0x0004;
constexpr std::uint32_t kMacHigh = 0x0008;
constexpr std::uint32_t kMacLow = 0x000c;
constexpr std::uint32_t kSupportedIpConfiguration = 0x0010;
constexpr std::uint32_t kCurrentIpConfiguration = 0x0014;
constexpr std::uint32_t kCurrentIp = 0x0024;
constexpr std::uint32_t kSubnetMask = 0x0034;
constexpr std::uint32_t kGateway = 0x0044;
constexpr std::uint32_t kManufacturerName = 0x0048;  // 32 bytes
constexpr std::uint32_t kModelName = 0x0068;         // 32 bytes
constexpr std::uint32_t kDeviceVersion = 0x0088;     // 32 bytes
constexpr std::uint32_t kManufacturerInfo = 0x00a8;  // 48 bytes
constexpr std::uint32_t kSerialNumber = 0x00d8;      // 16 bytes
constexpr std::uint32_t kUserName = 0x00e8;          // 16 bytes
constexpr std::uint32_t kDiscoveryDataSize = 0x00f8;
constexpr std::uint32_t kFirstUrl = 0x0200;   // 512 bytes
constexpr std::uint32_t kSecondUrl = 0x0400;  // 512 bytes
constexpr std::uint32_t kNetworkInterfaces = 0x0600;
constexpr std::uint32_t kMessageChannels = 0x0900;
constexpr std::uint32_t kStreamChannels = 0x0904;
constexpr std::uint32_t kGvcpCapability = 0x0934;
constexpr std::uint32_t kHeartbeatTimeout = 0x0938;
constexpr std::uint32_t kTickFrequencyHigh = 0x093c;
constexpr std::uint32_t kTickFrequencyLow = 0x0940;
constexpr std::uint32_t kTimestampControl = 0x0944;
constexpr std::uint32_t kTimestampValueHigh = 0x0948;
constexpr std::uint32_t kTimestampValueLow = 0x094c;
constexpr std::uint32_t kControlPrivilege = 0x0a00;
// Who the controlling application is, where the capability register says so.
constexpr std::uint32_t kPrimaryApplicationPort = 0x0a04;
constexpr std::uint32_t kPrimaryApplicationAddress = 0x0a14;
// The first stream channel.
constexpr std::uint32_t kStreamPort = 0x0d00;
constexpr std::uint32_t kStreamPacketSize = 0x0d04;
constexpr std::uint32_t kStreamPacketDelay = 0x0d08;
constexpr std::uint32_t kStreamDestination = 0x0d18;
constexpr std::uint32_t kStreamSourcePort = 0x0d1c;
constexpr std::uint32_t kBootstrapEnd = 0x10000;
}  // namespace reg

// Bits of the GVCP capability register.
constexpr std::uint32_t kCapabilityUserName = 1u << 31;
constexpr std::uint32_t kCapabilitySerialNumber = 1u << 30;
constexpr std::uint32_t kCapabilityApplicationSocket = 1u << 27;
constexpr std::uint32_t kCapabilityPacketResend = 1u << 2;
constexpr std::uint32_t kCapabilityWriteMemory = 1u << 1;

// Bits of the control channel privilege register.
constexpr std::uint32_t kPrivilegeExclusive = 1u << 0;
constexpr std::uint32_t kPrivilegeControl = 1u << 1;
constexpr std::uint32_t kPrivilegeSwitchover = 1u << 2;

// The stream packet size register's bit that asks for a test packet.
constexpr std::uint32_t kPacketSizeFireTest = 1u << 31;
// Its bit that asks for stream packets with IP's do-not-fragment flag set.
constexpr std::uint32_t kPacketSizeDoNotFragment = 1u << 30;

}  // namespace gigevision
