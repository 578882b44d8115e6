#include "UsbManifest.h"

#include <libusb.h>

#include <cstring>
#include <vector>

#include "Log.h"

namespace camsdk::aravis {
namespace {

// USB3 Vision's device and interface classes.
constexpr std::uint8_t kDeviceClass = 0xEF;
constexpr std::uint8_t kDeviceSubclass = 0x02;
constexpr std::uint8_t kDeviceProtocol = 0x01;
constexpr std::uint8_t kInterfaceClass = 0xEF;
constexpr std::uint8_t kInterfaceSubclass = 0x05;
constexpr std::uint8_t kControlProtocol = 0x00;
// The device GUID's string index in the control interface's device info
// descriptor.
constexpr std::size_t kGuidIndexOffset = 11;

// GenCP over USB.
constexpr std::uint32_t kPrefix = 0x43563355;  // "U3VC"
constexpr std::uint16_t kRequestAck = 1u << 14;
constexpr std::uint16_t kReadMemoryCmd = 0x0800;
constexpr std::uint16_t kReadMemoryAck = 0x0801;
constexpr std::uint16_t kPendingAck = 0x0805;
constexpr std::size_t kHeaderBytes = 12;
constexpr unsigned kTransferTimeoutMs = 1000;
constexpr int kMostPendingAcks = 10;

constexpr std::uint64_t kManifestTableAddress = 0x01D0;
constexpr std::uint64_t kEntrySizeOffset = 8 + 16;  // after the entry count, in the first entry

void putLe(std::uint8_t* at, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getLe(const std::uint8_t* at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
    return value;
}

struct ControlInterface {
    int number = -1;
    std::uint8_t endpointOut = 0;
    std::uint8_t endpointIn = 0;
    int guidIndex = 0;
};

// The control interface of a USB3 Vision device; number -1 when it has none.
ControlInterface controlInterfaceOf(libusb_device* device) {
    ControlInterface found;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS || config == nullptr) return found;
    for (int i = 0; i < config->bNumInterfaces && found.number < 0; ++i) {
        const libusb_interface& candidate = config->interface[i];
        for (int alt = 0; alt < candidate.num_altsetting && found.number < 0; ++alt) {
            const libusb_interface_descriptor& setting = candidate.altsetting[alt];
            if (setting.bInterfaceClass != kInterfaceClass || setting.bInterfaceSubClass != kInterfaceSubclass ||
                setting.bInterfaceProtocol != kControlProtocol) {
                continue;
            }
            ControlInterface control;
            control.number = setting.bInterfaceNumber;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0) {
                    control.endpointIn = endpoint.bEndpointAddress;
                } else {
                    control.endpointOut = endpoint.bEndpointAddress;
                }
            }
            if (setting.extra != nullptr && setting.extra_length > static_cast<int>(kGuidIndexOffset)) {
                control.guidIndex = setting.extra[kGuidIndexOffset];
            }
            if (control.endpointIn != 0 && control.endpointOut != 0) found = control;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

std::string stringDescriptor(libusb_device_handle* handle, int index) {
    unsigned char text[256] = {};
    if (index <= 0 ||
        libusb_get_string_descriptor_ascii(handle, static_cast<std::uint8_t>(index), text, sizeof text - 1) < 0) {
        return std::string();
    }
    return reinterpret_cast<const char*>(text);
}

// Aravis's device id of an opened device: manufacturer-GUID-serial.
std::string deviceIdOf(libusb_device_handle* handle, const libusb_device_descriptor& descriptor, int guidIndex) {
    return stringDescriptor(handle, descriptor.iManufacturer) + "-" + stringDescriptor(handle, guidIndex) + "-" +
           stringDescriptor(handle, descriptor.iSerialNumber);
}

// GenCP memory reads on a claimed control interface.
class ControlChannel {
public:
    ControlChannel(libusb_device_handle* opened, const ControlInterface& control)
        : handle(opened), endpoints(control) {}

    bool read(std::uint64_t address, std::uint8_t* out, std::uint16_t size) {
        std::uint8_t command[kHeaderBytes + 12] = {};
        const std::uint16_t id = ++requestId;
        putLe(command, kPrefix, 4);
        putLe(command + 4, kRequestAck, 2);
        putLe(command + 6, kReadMemoryCmd, 2);
        putLe(command + 8, 12, 2);
        putLe(command + 10, id, 2);
        putLe(command + 12, address, 8);
        putLe(command + 22, size, 2);
        int moved = 0;
        if (libusb_bulk_transfer(handle, endpoints.endpointOut, command, sizeof command, &moved, kTransferTimeoutMs) !=
                LIBUSB_SUCCESS ||
            moved != static_cast<int>(sizeof command)) {
            return false;
        }
        std::vector<std::uint8_t> answer(kHeaderBytes + size + 64);
        for (int pending = 0; pending <= kMostPendingAcks; ++pending) {
            if (libusb_bulk_transfer(handle, endpoints.endpointIn, answer.data(), static_cast<int>(answer.size()),
                                     &moved, kTransferTimeoutMs) != LIBUSB_SUCCESS ||
                moved < static_cast<int>(kHeaderBytes) || getLe(answer.data(), 4) != kPrefix) {
                return false;
            }
            const auto status = getLe(answer.data() + 4, 2);
            const auto kind = getLe(answer.data() + 6, 2);
            const auto length = getLe(answer.data() + 8, 2);
            if (getLe(answer.data() + 10, 2) != id) continue;  // a late answer to an earlier request
            if (kind == kPendingAck) continue;
            if (kind != kReadMemoryAck || status != 0 || length < size ||
                moved < static_cast<int>(kHeaderBytes + size)) {
                return false;
            }
            std::memcpy(out, answer.data() + kHeaderBytes, size);
            return true;
        }
        return false;
    }

private:
    libusb_device_handle* const handle;
    const ControlInterface endpoints;
    std::uint16_t requestId = 0;
};

// The announced size, read from the opened device through `control`.
std::optional<std::uint64_t> readDescriptionSize(libusb_device_handle* handle, const ControlInterface& control) {
    if (libusb_claim_interface(handle, control.number) != LIBUSB_SUCCESS) return std::nullopt;
    ControlChannel channel(handle, control);
    std::uint8_t word[8] = {};
    std::optional<std::uint64_t> size;
    if (channel.read(kManifestTableAddress, word, sizeof word)) {
        const std::uint64_t table = getLe(word, 8);
        if (channel.read(table + kEntrySizeOffset, word, sizeof word)) size = getLe(word, 8);
    }
    libusb_release_interface(handle, control.number);
    return size;
}

}  // namespace

std::optional<std::uint64_t> usbDescriptionSize(const std::string& deviceId) {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != LIBUSB_SUCCESS) return std::nullopt;
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    std::optional<std::uint64_t> size;
    bool found = false;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) != LIBUSB_SUCCESS ||
            descriptor.bDeviceClass != kDeviceClass || descriptor.bDeviceSubClass != kDeviceSubclass ||
            descriptor.bDeviceProtocol != kDeviceProtocol) {
            continue;
        }
        const ControlInterface control = controlInterfaceOf(devices[i]);
        libusb_device_handle* handle = nullptr;
        if (control.number < 0 || libusb_open(devices[i], &handle) != LIBUSB_SUCCESS) continue;
        if (deviceIdOf(handle, descriptor, control.guidIndex) == deviceId) {
            found = true;
            size = readDescriptionSize(handle, control);
            if (!size) logDebug("aravis: %s does not answer a read of its manifest", deviceId.c_str());
        }
        libusb_close(handle);
    }
    if (count > 0) libusb_free_device_list(devices, 1);
    libusb_exit(context);
    return size;
}

}  // namespace camsdk::aravis
