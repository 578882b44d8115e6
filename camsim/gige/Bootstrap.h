#pragma once

// The GigE Vision bootstrap registers this simulator serves, and their
// starting contents. All registers are 32-bit big-endian words.

#include "CameraModel.h"

#include <cstdint>
#include <string>

namespace camsim::gige {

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
constexpr std::uint32_t kStreamPort = 0x0d00;
constexpr std::uint32_t kStreamPacketSize = 0x0d04;
constexpr std::uint32_t kStreamPacketDelay = 0x0d08;
constexpr std::uint32_t kStreamDestination = 0x0d18;
constexpr std::uint32_t kStreamSourcePort = 0x0d1c;
constexpr std::uint32_t kPacketSizeMinimum = 0xc000;
constexpr std::uint32_t kPacketSizeMaximum = 0xc004;
constexpr std::uint32_t kBootstrapEnd = 0x10000;
}  // namespace reg

constexpr std::uint32_t kCapabilityUserName = 1u << 31;
constexpr std::uint32_t kCapabilitySerialNumber = 1u << 30;
constexpr std::uint32_t kCapabilityPacketResend = 1u << 2;
constexpr std::uint32_t kCapabilityWriteMemory = 1u << 1;
constexpr std::uint32_t kPacketSizeFireTest = 1u << 31;
constexpr std::uint32_t kDefaultPacketSize = 1500;
constexpr std::uint32_t kSmallestPacketSize = 576;
constexpr std::uint32_t kLargestPacketSize = 9000;
constexpr std::uint32_t kDefaultHeartbeatMs = 3000;

struct BootstrapSettings {
    std::uint32_t ipAddress = 0;  // host order
    std::uint16_t streamSourcePort = 0;
};

void storeWord(CameraModel& model, std::uint32_t address, std::uint32_t value);
std::uint32_t readWord(const CameraModel& model, std::uint32_t address);

// Stores the bootstrap registers, the description's bytes at a free address
// and the first URL pointing at them.
void storeBootstrap(CameraModel& model, const BootstrapSettings& settings);

}  // namespace camsim::gige
