#pragma once

// The GigE Vision bootstrap registers this simulator serves, and their
// starting contents. All registers are 32-bit big-endian words.

#include "CameraModel.h"
#include "Gvcp.h"

#include <cstdint>
#include <string>

namespace camsim::gige {

// The bootstrap registers (gigevision/Gvcp.h), and two words of this
// simulator's own beyond them: the stream packet size's limits.
namespace reg {
using namespace gigevision::reg;
constexpr std::uint32_t kPacketSizeMinimum = 0xc000;
constexpr std::uint32_t kPacketSizeMaximum = 0xc004;
}  // namespace reg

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

// `ns` of the model's clock in ticks of the timestamp tick frequency the
// bootstrap registers hold (1 GHz unless a seed changed it; 0 reads as 1 GHz).
std::uint64_t deviceTicks(const CameraModel& model, std::uint64_t ns);

// Stores the bootstrap registers, the description's bytes at a free address
// and the first URL pointing at them.
void storeBootstrap(CameraModel& model, const BootstrapSettings& settings);

}  // namespace camsim::gige
