#include <algorithm>
#include <cstring>

#include "Provider.h"

namespace camsdk {
namespace {

// Copies `text` into a fixed array, cut to the array; NUL-padded when shorter.
void copyCut(const std::string& text, std::uint8_t* out, std::size_t size) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size));
}

}  // namespace

void fillDeviceRecord(const DeviceInfo& info, std::uint32_t provider, deviceRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.transportType = info.transportType;
    record.provider = provider;
    record.deviceKey = info.deviceKey;
    if (info.transportType == CAM_TRANSPORT_USB3) {
        copyCut(info.vendor, record.usb3.vendorName, sizeof record.usb3.vendorName);
        copyCut(info.model, record.usb3.modelName, sizeof record.usb3.modelName);
        copyCut(info.serial, record.usb3.serialNumber, sizeof record.usb3.serialNumber);
    } else {
        copyCut(info.vendor, record.gige.vendorName, sizeof record.gige.vendorName);
        copyCut(info.model, record.gige.modelName, sizeof record.gige.modelName);
        copyCut(info.serial, record.gige.serialNumber, sizeof record.gige.serialNumber);
    }
}

}  // namespace camsdk
