#include "UsbDescriptors.h"

#include "U3vProtocol.h"

#include <cstdio>

namespace camsim::usb3 {
namespace {

// Not a registered vendor: the simulator is nobody's product.
constexpr std::uint16_t kVendorId = 0x1209;
constexpr std::uint16_t kProductId = 0x5533;
constexpr std::uint16_t kSuperSpeedPacket = 1024;

// Appends `value` in `bytes` bytes, little-endian as every USB field is.
void append(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t bytes) {
    out.resize(out.size() + bytes);
    putLe(out.data() + out.size() - bytes, value, bytes);
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) { append(out, value, 2); }
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) { append(out, value, 4); }

void interfaceDescriptor(std::vector<std::uint8_t>& out, std::uint8_t number, std::uint8_t endpoints,
                         std::uint8_t protocol) {
    out.insert(out.end(), {9, 0x04, number, 0, endpoints, 0xef, 0x05, protocol, 0});
}

// A bulk endpoint and its SuperSpeed companion (burst of 16 packets).
void bulkEndpoint(std::vector<std::uint8_t>& out, std::uint8_t address) {
    out.insert(out.end(), {7, 0x05, address, 0x02});
    put16(out, kSuperSpeedPacket);
    out.push_back(0);
    out.insert(out.end(), {6, 0x30, 15, 0, 0, 0});
}

// The USB3 Vision device info descriptor (class-specific, type 0x24,
// subtype 1): GenCP 1.0 and USB3 Vision 1.0, the string indexes of the
// camera's names, SuperSpeed only. iDeviceGUID is its 12th byte.
void deviceInfoDescriptor(std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.insert(out.end(), {20, 0x24, 0x01});
    put32(out, 0x00010000);  // GenCP 1.0 (major in the high half)
    put32(out, 0x00010000);  // USB3 Vision 1.0
    out.push_back(kStringGuid);
    out.push_back(kStringManufacturer);
    out.push_back(kStringProduct);
    out.push_back(0);  // family
    out.push_back(kStringVersion);
    out.push_back(0);  // manufacturer info
    out.push_back(kStringSerial);
    out.push_back(0);     // user-defined name
    out.push_back(0x08);  // SuperSpeed
    out[start] = static_cast<std::uint8_t>(out.size() - start);
}

}  // namespace

std::vector<std::uint8_t> deviceDescriptor() {
    std::vector<std::uint8_t> out{18, 0x01};
    put16(out, 0x0300);                         // USB 3.0
    out.insert(out.end(), {0xef, 0x02, 0x01});  // miscellaneous, interface association
    out.push_back(9);                           // control endpoint: 2^9 bytes
    put16(out, kVendorId);
    put16(out, kProductId);
    put16(out, 0x0100);
    out.insert(out.end(), {kStringManufacturer, kStringProduct, kStringSerial, 1});
    return out;
}

std::vector<std::uint8_t> configurationDescriptor() {
    std::vector<std::uint8_t> out{9, 0x02, 0, 0, 2, 1, 0, 0x80, 112};  // bus powered, 896 mA
    // Interface association: both USB3 Vision interfaces form one function.
    out.insert(out.end(), {8, 0x0b, kControlInterface, 2, 0xef, 0x05, 0x00, 0});
    interfaceDescriptor(out, kControlInterface, 2, 0x00);
    deviceInfoDescriptor(out);
    bulkEndpoint(out, kControlOutEndpoint);
    bulkEndpoint(out, kControlInEndpoint);
    interfaceDescriptor(out, kStreamInterface, 1, 0x02);
    bulkEndpoint(out, kStreamInEndpoint);
    putLe(out.data() + 2, out.size(), 2);  // wTotalLength
    return out;
}

std::vector<std::uint8_t> stringDescriptor(const DeviceStrings& strings, std::uint8_t index) {
    std::vector<std::uint8_t> out{0, 0x03};
    if (index == 0) {
        put16(out, 0x0409);  // US English
    } else {
        const std::string* text = nullptr;
        switch (index) {
            case kStringManufacturer: text = &strings.manufacturer; break;
            case kStringProduct: text = &strings.product; break;
            case kStringSerial: text = &strings.serial; break;
            case kStringGuid: text = &strings.guid; break;
            case kStringVersion: text = &strings.version; break;
            default: return {};
        }
        // A descriptor holds at most 126 characters; the names are ASCII.
        for (std::size_t i = 0; i < text->size() && i < 126; ++i) put16(out, static_cast<unsigned char>((*text)[i]));
    }
    out[0] = static_cast<std::uint8_t>(out.size());
    return out;
}

std::string deviceGuid(const std::string& manufacturer, const std::string& product, const std::string& serial) {
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (const std::string* part : {&manufacturer, &product, &serial}) {
        for (unsigned char c : *part) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        hash ^= 0xff;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace camsim::usb3
