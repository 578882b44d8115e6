#include "AravisDevices.h"

#include "tevracamsdk/DeviceRecords.h"

#include <map>
#include <vector>

namespace camsdk::aravis {
namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AravisDevice>> byId;
    std::vector<std::shared_ptr<AravisDevice>> byKey;  // key - 1
};

Table& table() {
    static Table& instance = *new Table;  // never destroyed: cameras may close during exit
    return instance;
}

}  // namespace

std::string AravisDevice::address() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lastAddress;
}

void AravisDevice::setAddress(std::string value) {
    std::lock_guard<std::mutex> lock(mutex);
    lastAddress = std::move(value);
}

std::string AravisDevice::reachedFrom() const {
    std::lock_guard<std::mutex> lock(mutex);
    return interfaceAddress;
}

void AravisDevice::setReachedFrom(std::string value) {
    std::lock_guard<std::mutex> lock(mutex);
    interfaceAddress = std::move(value);
}

std::shared_ptr<AravisDevice> deviceForId(const std::string& deviceId, std::uint32_t transportType, bool gigEVision) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byId.find(deviceId);
    if (it != t.byId.end()) {
        return it->second;
    }
    auto device = std::make_shared<AravisDevice>();
    device->key = static_cast<std::uint32_t>(t.byKey.size() + 1);
    device->deviceId = deviceId;
    device->transportType = transportType;
    device->gigEVision = gigEVision;
    t.byKey.push_back(device);
    t.byId.emplace(deviceId, device);
    return device;
}

std::shared_ptr<AravisDevice> deviceForAddress(const std::string& address) {
    {
        auto& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        for (const auto& device : t.byKey) {
            if (device->gigEVision && device->address() == address) return device;
        }
    }
    auto device = deviceForId("address:" + address, CAM_TRANSPORT_GIGE, true);
    device->setAddress(address);
    return device;
}

std::shared_ptr<AravisDevice> deviceByKey(std::uint32_t key) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (key == 0 || key > t.byKey.size()) return nullptr;
    return t.byKey[key - 1];
}

std::mutex& deviceListLock() {
    static std::mutex& lock = *new std::mutex;  // never destroyed, as the table
    return lock;
}

}  // namespace camsdk::aravis
