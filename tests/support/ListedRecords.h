#pragma once

// The device records MV_CC_EnumDevices lists, as the camera-library tests read
// them: copies of the records and their serials, cut at the array's end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {

constexpr unsigned kAllTransports = CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3;

inline std::string serialOf(const deviceRecord& record) {
    const bool gige = record.transportType == CAM_TRANSPORT_GIGE;
    const auto* bytes = gige ? record.gige.serialNumber : record.usb3.serialNumber;
    const std::size_t size = gige ? sizeof record.gige.serialNumber : sizeof record.usb3.serialNumber;
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

// Copies of the records MV_CC_EnumDevices lists.
inline std::vector<deviceRecord> listed(unsigned mask = kAllTransports) {
    deviceList list{};
    EXPECT_EQ(MV_CC_EnumDevices(mask, &list), CAM_OK);
    std::vector<deviceRecord> records;
    for (std::uint32_t i = 0; i < list.deviceCount && i < CAM_MAX_DEVICES; ++i) records.push_back(*list.devices[i]);
    return records;
}

// A camera-library handle, destroyed with it.
using Handle = std::unique_ptr<void, int (*)(void*)>;

// A handle on the camera listed with `serial` among `mask`'s transports;
// empty, with a failure, when none is listed or no handle is made.
inline Handle handleFor(const std::string& serial, unsigned mask = kAllTransports) {
    for (const deviceRecord& record : listed(mask)) {
        if (serialOf(record) != serial) continue;
        void* handle = nullptr;
        EXPECT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK) << serial;
        if (handle != nullptr) return Handle(handle, MV_CC_DestroyHandle);
    }
    ADD_FAILURE() << "no handle on " << serial;
    return Handle(nullptr, MV_CC_DestroyHandle);
}

}  // namespace tevratest
