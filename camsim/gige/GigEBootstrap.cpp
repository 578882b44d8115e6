#include "GigEBootstrap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace camsim::gige {

using gigevision::get32;
using gigevision::kCapabilityPacketResend;
using gigevision::kCapabilitySerialNumber;
using gigevision::kCapabilityUserName;
using gigevision::kCapabilityWriteMemory;
using gigevision::put32;

namespace {

// Where the description's bytes go: above the bootstrap block, at the first
// page that none of the description's own registers touches.
constexpr std::uint64_t kDescriptionSearchStart = 0x10000000;
constexpr std::size_t kDescriptionAlignment = 0x1000;

void storeText(CameraModel& model, std::uint32_t address, std::size_t size, const std::string& text) {
    std::vector<std::uint8_t> field(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size - 1), field.begin());
    model.store(address, field.data(), field.size());
}

}  // namespace

void storeWord(CameraModel& model, std::uint32_t address, std::uint32_t value) {
    std::uint8_t bytes[4];
    put32(bytes, value);
    model.store(address, bytes, sizeof bytes);
}

std::uint32_t readWord(const CameraModel& model, std::uint32_t address) {
    std::uint8_t bytes[4] = {};
    model.read(address, bytes, sizeof bytes);
    return get32(bytes);
}

std::uint64_t deviceTicks(const CameraModel& model, std::uint64_t ns) {
    constexpr std::uint64_t kNsPerSecond = 1000000000;
    std::uint64_t frequency =
        (std::uint64_t{readWord(model, reg::kTickFrequencyHigh)} << 32) | readWord(model, reg::kTickFrequencyLow);
    if (frequency == 0) frequency = kNsPerSecond;
    // In two steps so that no product overflows for frequencies up to 2^32 Hz.
    return ns / kNsPerSecond * frequency + ns % kNsPerSecond * frequency / kNsPerSecond;
}

void storeBootstrap(CameraModel& model, const BootstrapSettings& settings) {
    const CameraIdentity& who = model.identity();
    storeWord(model, reg::kVersion, 0x00010002);     // GigE Vision 1.2
    storeWord(model, reg::kDeviceMode, 0x80000001);  // big-endian registers, UTF-8
    // A locally administered MAC address made of the IP address.
    storeWord(model, reg::kMacHigh, 0x00000200);
    storeWord(model, reg::kMacLow, settings.ipAddress);
    storeWord(model, reg::kSupportedIpConfiguration, 0x00000007);
    storeWord(model, reg::kCurrentIpConfiguration, 0x00000001);  // persistent
    storeWord(model, reg::kCurrentIp, settings.ipAddress);
    storeWord(model, reg::kSubnetMask, 0xff000000);
    storeWord(model, reg::kGateway, 0);
    storeText(model, reg::kManufacturerName, 32, who.vendor);
    storeText(model, reg::kModelName, 32, who.model);
    storeText(model, reg::kDeviceVersion, 32, who.version);
    storeText(model, reg::kManufacturerInfo, 48, "tevra-camsim");
    storeText(model, reg::kSerialNumber, 16, who.serial);
    storeText(model, reg::kUserName, 16, "");
    storeWord(model, reg::kNetworkInterfaces, 1);
    storeWord(model, reg::kMessageChannels, 0);
    storeWord(model, reg::kStreamChannels, 1);
    storeWord(model, reg::kGvcpCapability,
              kCapabilityUserName | kCapabilitySerialNumber | kCapabilityPacketResend | kCapabilityWriteMemory);
    storeWord(model, reg::kHeartbeatTimeout, kDefaultHeartbeatMs);
    storeWord(model, reg::kTickFrequencyHigh, 0);
    storeWord(model, reg::kTickFrequencyLow, 1000000000);  // timestamps in nanoseconds
    storeWord(model, reg::kControlPrivilege, 0);
    storeWord(model, reg::kStreamPort, 0);
    storeWord(model, reg::kStreamPacketSize, kDefaultPacketSize);
    storeWord(model, reg::kStreamPacketDelay, 0);
    storeWord(model, reg::kStreamDestination, 0);
    storeWord(model, reg::kStreamSourcePort, settings.streamSourcePort);
    storeWord(model, reg::kPacketSizeMinimum, kSmallestPacketSize);
    storeWord(model, reg::kPacketSizeMaximum, kLargestPacketSize);

    const auto& file = model.descriptionFile();
    const std::uint64_t at = model.freeAddress(kDescriptionSearchStart, file.size(), kDescriptionAlignment);
    model.store(at, file.data(), file.size());
    char url[512];
    std::snprintf(url, sizeof url, "Local:%s;%llx;%zx", model.descriptionFileName().c_str(),
                  static_cast<unsigned long long>(at), file.size());
    storeText(model, reg::kFirstUrl, 512, url);
    storeText(model, reg::kSecondUrl, 512, "");
}

}  // namespace camsim::gige
