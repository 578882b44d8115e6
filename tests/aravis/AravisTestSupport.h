#pragma once

// Helpers shared by the Aravis provider's tests: the records listed through
// the MV_CC_ functions, and the rule that camera frame ids follow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace aravistest {

constexpr unsigned kAllTransports = CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3;

inline std::string serialOf(const deviceRecord& record) {
    const bool gige = record.transportType == CAM_TRANSPORT_GIGE;
    const auto* bytes = gige ? record.gige.serialNumber : record.usb3.serialNumber;
    const std::size_t size = gige ? sizeof record.gige.serialNumber : sizeof record.usb3.serialNumber;
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

inline std::string textOf(const std::uint8_t* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

inline std::vector<deviceRecord> listed(unsigned mask = kAllTransports) {
    deviceList list{};
    EXPECT_EQ(MV_CC_EnumDevices(mask, &list), CAM_OK);
    std::vector<deviceRecord> records;
    for (std::uint32_t i = 0; i < list.deviceCount && i < CAM_MAX_DEVICES; ++i) records.push_back(*list.devices[i]);
    return records;
}

// True when `next` is the frame right after `previous`. GigE Vision block ids
// are 16-bit and skip 0 when they wrap; Aravis's fake camera wraps the same way.
inline bool followsFrame(std::uint32_t previous, std::uint32_t next) {
    if (next == previous + 1) return true;
    return previous == 0xFFFFu && (next == 0 || next == 1);
}

}  // namespace aravistest
