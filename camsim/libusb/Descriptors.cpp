#include "Descriptors.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace tevra_libusb {
namespace {

constexpr std::uint8_t kConfigurationType = 0x02;
constexpr std::uint8_t kInterfaceType = 0x04;
constexpr std::uint8_t kEndpointType = 0x05;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Everything one parsed configuration points into, kept until it is freed.
struct Storage {
    libusb_config_descriptor configuration{};
    std::vector<libusb_interface> interfaces;
    std::vector<std::vector<libusb_interface_descriptor>> settings;
    std::vector<std::vector<std::vector<libusb_endpoint_descriptor>>> endpoints;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> extras;

    // Copies bytes to storage that lives as long as this object.
    const unsigned char* keep(const std::vector<unsigned char>& bytes) {
        if (bytes.empty()) return nullptr;
        extras.push_back(std::make_unique<std::vector<unsigned char>>(bytes));
        return extras.back()->data();
    }
};

std::mutex& storageMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::map<const libusb_config_descriptor*, std::unique_ptr<Storage>>& storages() {
    static auto& all = *new std::map<const libusb_config_descriptor*, std::unique_ptr<Storage>>;
    return all;
}

struct RawEndpoint {
    libusb_endpoint_descriptor descriptor{};
    std::vector<unsigned char> extra;
};

struct RawSetting {
    libusb_interface_descriptor descriptor{};
    std::vector<unsigned char> extra;
    std::vector<RawEndpoint> endpoints;
};

}  // namespace

bool parseDeviceDescriptor(const std::vector<std::uint8_t>& bytes, libusb_device_descriptor& out) {
    if (bytes.size() < LIBUSB_DT_DEVICE_SIZE || bytes[1] != LIBUSB_DT_DEVICE) return false;
    const std::uint8_t* p = bytes.data();
    out.bLength = p[0];
    out.bDescriptorType = p[1];
    out.bcdUSB = le16(p + 2);
    out.bDeviceClass = p[4];
    out.bDeviceSubClass = p[5];
    out.bDeviceProtocol = p[6];
    out.bMaxPacketSize0 = p[7];
    out.idVendor = le16(p + 8);
    out.idProduct = le16(p + 10);
    out.bcdDevice = le16(p + 12);
    out.iManufacturer = p[14];
    out.iProduct = p[15];
    out.iSerialNumber = p[16];
    out.bNumConfigurations = p[17];
    return true;
}

libusb_config_descriptor* parseConfiguration(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < LIBUSB_DT_CONFIG_SIZE || bytes[1] != kConfigurationType) return nullptr;
    const std::size_t total = std::min<std::size_t>(le16(bytes.data() + 2), bytes.size());
    auto storage = std::make_unique<Storage>();
    libusb_config_descriptor& c = storage->configuration;
    c.bLength = bytes[0];
    c.bDescriptorType = bytes[1];
    c.wTotalLength = static_cast<std::uint16_t>(total);
    c.bNumInterfaces = bytes[4];
    c.bConfigurationValue = bytes[5];
    c.iConfiguration = bytes[6];
    c.bmAttributes = bytes[7];
    c.MaxPower = bytes[8];

    // Descriptors in order; those that are neither an interface nor an
    // endpoint belong, as extra bytes, to what came last (the configuration
    // before the first interface).
    std::vector<unsigned char> configurationExtra;
    std::map<std::uint8_t, std::vector<RawSetting>> byNumber;
    RawSetting* setting = nullptr;
    RawEndpoint* endpoint = nullptr;
    std::size_t offset = bytes[0];
    while (offset + 2 <= total) {
        const std::uint8_t length = bytes[offset];
        const std::uint8_t type = bytes[offset + 1];
        if (length < 2 || offset + length > total) break;
        const std::uint8_t* p = bytes.data() + offset;
        if (type == kInterfaceType && length >= LIBUSB_DT_INTERFACE_SIZE) {
            auto& list = byNumber[p[2]];
            list.emplace_back();
            setting = &list.back();
            endpoint = nullptr;
            libusb_interface_descriptor& d = setting->descriptor;
            d.bLength = p[0];
            d.bDescriptorType = p[1];
            d.bInterfaceNumber = p[2];
            d.bAlternateSetting = p[3];
            d.bNumEndpoints = p[4];
            d.bInterfaceClass = p[5];
            d.bInterfaceSubClass = p[6];
            d.bInterfaceProtocol = p[7];
            d.iInterface = p[8];
        } else if (type == kEndpointType && length >= LIBUSB_DT_ENDPOINT_SIZE && setting != nullptr) {
            setting->endpoints.emplace_back();
            endpoint = &setting->endpoints.back();
            libusb_endpoint_descriptor& d = endpoint->descriptor;
            d.bLength = p[0];
            d.bDescriptorType = p[1];
            d.bEndpointAddress = p[2];
            d.bmAttributes = p[3];
            d.wMaxPacketSize = le16(p + 4);
            d.bInterval = p[6];
        } else {
            std::vector<unsigned char>& extra = endpoint != nullptr  ? endpoint->extra
                                                : setting != nullptr ? setting->extra
                                                                     : configurationExtra;
            extra.insert(extra.end(), p, p + length);
        }
        offset += length;
    }

    c.extra = storage->keep(configurationExtra);
    c.extra_length = static_cast<int>(configurationExtra.size());
    storage->settings.resize(byNumber.size());
    storage->endpoints.resize(byNumber.size());
    std::size_t i = 0;
    for (auto& [number, rawSettings] : byNumber) {
        (void)number;
        auto& settings = storage->settings[i];
        auto& endpointLists = storage->endpoints[i];
        endpointLists.resize(rawSettings.size());
        for (std::size_t s = 0; s < rawSettings.size(); ++s) {
            RawSetting& raw = rawSettings[s];
            for (RawEndpoint& e : raw.endpoints) {
                e.descriptor.extra = storage->keep(e.extra);
                e.descriptor.extra_length = static_cast<int>(e.extra.size());
                endpointLists[s].push_back(e.descriptor);
            }
            raw.descriptor.bNumEndpoints = static_cast<std::uint8_t>(endpointLists[s].size());
            raw.descriptor.endpoint = endpointLists[s].empty() ? nullptr : endpointLists[s].data();
            raw.descriptor.extra = storage->keep(raw.extra);
            raw.descriptor.extra_length = static_cast<int>(raw.extra.size());
            settings.push_back(raw.descriptor);
        }
        ++i;
    }
    storage->interfaces.resize(byNumber.size());
    for (std::size_t n = 0; n < storage->interfaces.size(); ++n) {
        storage->interfaces[n].altsetting = storage->settings[n].data();
        storage->interfaces[n].num_altsetting = static_cast<int>(storage->settings[n].size());
    }
    c.bNumInterfaces = static_cast<std::uint8_t>(storage->interfaces.size());
    c.interface = storage->interfaces.empty() ? nullptr : storage->interfaces.data();

    libusb_config_descriptor* result = &storage->configuration;
    std::lock_guard<std::mutex> lock(storageMutex());
    storages().emplace(result, std::move(storage));
    return result;
}

void freeConfiguration(libusb_config_descriptor* configuration) {
    if (configuration == nullptr) return;
    std::unique_ptr<Storage> storage;
    {
        std::lock_guard<std::mutex> lock(storageMutex());
        auto it = storages().find(configuration);
        if (it == storages().end()) return;
        storage = std::move(it->second);
        storages().erase(it);
    }
}

}  // namespace tevra_libusb
