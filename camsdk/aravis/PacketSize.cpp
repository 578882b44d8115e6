#include "PacketSize.h"

#include <algorithm>
#include <cstdint>

#include "AravisStatus.h"
#include "GObjectRef.h"
#include "Gvcp.h"
#include "Gvsp.h"
#include "Log.h"
#include "NetworkPath.h"
#include "TestPacketPort.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::aravis {
namespace {

namespace reg = gigevision::reg;
constexpr const char* kPacketSizeFeature = "GevSCPSPacketSize";
constexpr std::int64_t kLargestPacketField = 0xFFFF;  // the register's 16 bits

struct PacketRange {
    std::int64_t smallest = 0;
    std::int64_t largest = 0;
    std::int64_t increment = 1;

    // The largest size of the range no larger than `limit`; `smallest` when
    // none is.
    std::int64_t below(std::int64_t limit) const {
        if (limit <= smallest) return smallest;
        const std::int64_t top = std::min(limit, largest);
        return smallest + (top - smallest) / increment * increment;
    }
};

bool readRange(ArvDevice* device, PacketRange& range) {
    ErrorSlot error;
    arv_device_get_integer_feature_bounds(device, kPacketSizeFeature, &range.smallest, &range.largest, error.out());
    if (error) return false;
    range.increment =
        std::max<std::int64_t>(1, arv_device_get_integer_feature_increment(device, kPacketSizeFeature, nullptr));
    range.smallest =
        std::max<std::int64_t>(range.smallest, gigevision::gvsp::kUdpIpOverhead + gigevision::gvsp::kHeaderBytes + 1);
    range.largest = std::min(range.largest, kLargestPacketField);
    return range.largest >= range.smallest;
}

// Writes the stream channel's own register: `size` (0: the size it holds)
// with the do-not-fragment bit; whether the camera keeps the bit.
bool setStreamChannel(ArvDevice* device, std::uint32_t size) {
    std::uint32_t word = 0;
    if (!readRegisterWord(device, reg::kStreamPacketSize, word)) return false;
    word = (word | gigevision::kPacketSizeDoNotFragment) & ~gigevision::kPacketSizeFireTest;
    if (size != 0) word = (word & ~0xFFFFu) | (size & 0xFFFFu);
    if (!writeRegisterWord(device, reg::kStreamPacketSize, word)) return false;
    return readRegisterWord(device, reg::kStreamPacketSize, word) && (word & gigevision::kPacketSizeDoNotFragment) != 0;
}

// The largest size up to `top` whose test packet arrives; 0 when none does.
std::int64_t largestByTestPacket(TestPacketPort& port, const PacketRange& range, std::int64_t top) {
    if (port.arrives(top)) return top;
    if (!port.arrives(range.smallest)) return 0;
    std::int64_t good = range.smallest;
    std::int64_t bad = top;
    while (bad - good > range.increment) {
        const std::int64_t middle = range.below(good + (bad - good) / 2);
        if (middle <= good) break;
        (port.arrives(middle) ? good : bad) = middle;
    }
    return good;
}

}  // namespace

unsigned currentPacketSize(ArvDevice* device) {
    ErrorSlot error;
    const std::int64_t size = arv_device_get_integer_feature_value(device, kPacketSizeFeature, error.out());
    return error || size <= 0 || size > kLargestPacketField ? 0 : static_cast<unsigned>(size);
}

int negotiatePacketSize(ArvGvDevice* gvDevice, const std::string& deviceId, const std::string& address) {
    ArvDevice* device = ARV_DEVICE(gvDevice);
    PacketRange range;
    if (!readRange(device, range)) {
        logWarning("aravis: %s has no usable %s range", deviceId.c_str(), kPacketSizeFeature);
        return CAM_E_TRANSPORT;
    }
    const unsigned mtu = pathMtuFor(address);
    const std::int64_t top = range.below(mtu != 0 ? static_cast<std::int64_t>(mtu) : kEthernetPacketSize);
    const bool fragmentless = setStreamChannel(device, 0);
    std::int64_t chosen = 0;
    const char* how = "its test packet";
    if (hasTestPacket(device)) {
        TestPacketPort port(device, address);
        if (port.usable()) chosen = largestByTestPacket(port, range, top);
    }
    if (chosen == 0 && fragmentless) {
        chosen = top;
        how = "the path's MTU, the camera keeping the do-not-fragment bit";
    } else if (chosen == 0) {
        chosen = range.below(std::min<std::int64_t>(top, kEthernetPacketSize));
        logWarning(
            "aravis: %s confirms no packet size (no test packet arrived, it keeps no do-not-fragment bit): "
            "falling back to %lld bytes (path MTU %u)",
            deviceId.c_str(), static_cast<long long>(chosen), mtu);
        how = "the fallback";
    }
    ErrorSlot error;
    arv_device_set_integer_feature_value(device, kPacketSizeFeature, chosen, error.out());
    if (error) return loggedStatus("set the packet size of", error.get());
    // A description may keep the packet size in a register of the camera's
    // own; the stream channel's register, which Aravis's stream reads its
    // packet size from, is given the same (and the bit, which the feature's
    // write may have cleared).
    setStreamChannel(device, static_cast<std::uint32_t>(chosen));
    // Aravis would otherwise test the size again at each stream's creation,
    // reading it from the stream channel's register, which a description may
    // not use for its packet size.
    arv_gv_device_set_packet_size_adjustment(gvDevice, ARV_GV_PACKET_SIZE_ADJUSTMENT_NEVER);
    logDebug("aravis: %s streams with packets of %lld bytes (path MTU %u, camera %lld to %lld by %lld), by %s",
             deviceId.c_str(), static_cast<long long>(chosen), mtu, static_cast<long long>(range.smallest),
             static_cast<long long>(range.largest), static_cast<long long>(range.increment), how);
    return static_cast<int>(chosen);
}

}  // namespace camsdk::aravis
