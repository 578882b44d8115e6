#include "Usb3Device.h"

#include <algorithm>
#include <cstdio>

#include "U3vProtocol.h"

namespace camsim::usb3 {
namespace {

using usb3wire::Status;

constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kSetFeature = 3;
constexpr std::uint8_t kClearFeature = 1;
constexpr std::uint8_t kRecipientEndpoint = 0x02;

bool overlaps(std::uint64_t address, std::size_t length, std::uint64_t start, std::size_t size) {
    return address < start + size && start < address + length;
}

DeviceStrings namesOf(const CameraModel& model) {
    const CameraIdentity& identity = model.identity();
    DeviceStrings strings;
    strings.manufacturer = identity.vendor;
    strings.product = identity.model;
    strings.serial = identity.serial;
    strings.version = identity.version;
    strings.guid = deviceGuid(identity.vendor, identity.model, identity.serial);
    return strings;
}

}  // namespace

Usb3Device::Usb3Device(CameraModel& cameraModel, const BootstrapLayout& layout)
    : model(cameraModel),
      bootstrap(layout),
      names(namesOf(cameraModel)),
      payloadSize(cameraModel),
      streamChannel(cameraModel) {}

std::uint64_t Usb3Device::plugNumber() const {
    std::lock_guard<std::mutex> lock(mutex);
    return present ? plugCount : 0;
}

bool Usb3Device::pluggedAs(std::uint64_t number) const {
    std::lock_guard<std::mutex> lock(mutex);
    return present && plugCount == number;
}

void Usb3Device::unplug() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!present) return;
        present = false;
        claims.clear();
        halted.clear();
        streamEnabled = false;
    }
    streamChannel.disable();
    model.stopAcquisition();
}

void Usb3Device::plug() {
    std::lock_guard<std::mutex> lock(mutex);
    if (present) return;
    present = true;
    ++plugCount;
}

void Usb3Device::setResponseDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex);
    responseDelay = delay;
}

Status Usb3Device::claimLocked(Token token, std::uint8_t interfaceNumber) {
    if (!present) return Status::NoDevice;
    if (interfaceNumber != kControlInterface && interfaceNumber != kStreamInterface) return Status::Invalid;
    auto it = claims.find(interfaceNumber);
    if (it != claims.end()) return it->second == token ? Status::Ok : Status::Busy;
    claims.emplace(interfaceNumber, token);
    return Status::Ok;
}

Status Usb3Device::claim(Token token, std::uint8_t interfaceNumber) {
    std::lock_guard<std::mutex> lock(mutex);
    return claimLocked(token, interfaceNumber);
}

void Usb3Device::release(Token token, std::uint8_t interfaceNumber) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = claims.find(interfaceNumber);
    if (it != claims.end() && it->second == token) claims.erase(it);
}

void Usb3Device::releaseAll(Token token) {
    bool heldControl = false;
    bool heldStream = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = claims.begin(); it != claims.end();) {
            if (it->second != token) {
                ++it;
                continue;
            }
            heldControl = heldControl || it->first == kControlInterface;
            heldStream = heldStream || it->first == kStreamInterface;
            it = claims.erase(it);
        }
        if (heldStream) streamEnabled = false;
    }
    // The host that drove the camera is gone: the camera stops, as after a
    // reset of its USB3 Vision function, and is ready for the next host.
    if (heldStream) streamChannel.disable();
    if (heldControl) model.stopAcquisition();
}

TransferSizes Usb3Device::transferSizes() const {
    std::uint8_t raw[sirm::kSize] = {};
    model.read(bootstrap.sirm, raw, sizeof raw);
    TransferSizes sizes;
    sizes.payloadSize = static_cast<std::uint32_t>(getLe(raw + sirm::kPayloadSize, 4));
    sizes.payloadCount = static_cast<std::uint32_t>(getLe(raw + sirm::kPayloadCount, 4));
    sizes.transfer1Size = static_cast<std::uint32_t>(getLe(raw + sirm::kTransfer1Size, 4));
    sizes.transfer2Size = static_cast<std::uint32_t>(getLe(raw + sirm::kTransfer2Size, 4));
    return sizes;
}

void Usb3Device::readRegisters(std::uint64_t address, std::uint8_t* out, std::size_t length) {
    // The required payload size follows the camera's settings.
    if (overlaps(address, length, bootstrap.sirm + sirm::kReqPayloadSize, 8)) {
        std::uint8_t value[8];
        putLe(value, payloadSize.current(), 8);
        model.store(bootstrap.sirm + sirm::kReqPayloadSize, value, sizeof value);
    }
    model.read(address, out, length);
}

std::uint16_t Usb3Device::writeRegisters(std::uint64_t address, const std::uint8_t* data, std::size_t length) {
    if (overlaps(address, length, bootstrap.manifest, 8 + 64) ||
        overlaps(address, length, bootstrap.descriptionFile, bootstrap.descriptionSize) ||
        overlaps(address, length, bootstrap.sirm + sirm::kInfo, 4) ||
        overlaps(address, length, bootstrap.sirm + sirm::kReqPayloadSize, 16)) {
        return gencp::kAccessDenied;  // read-only
    }
    const bool bootstrapWrite = overlaps(address, length, 0, abrm::kSize) ||
                                overlaps(address, length, bootstrap.sbrm, sbrm::kSize) ||
                                overlaps(address, length, bootstrap.sirm, sirm::kSize);
    if (!bootstrapWrite) {
        model.write(address, data, length);
        return gencp::kSuccess;
    }
    model.store(address, data, length);
    if (overlaps(address, length, bootstrap.sirm + sirm::kControl, 4)) {
        std::uint8_t control[4] = {};
        model.read(bootstrap.sirm + sirm::kControl, control, sizeof control);
        const bool enable = (getLe(control, 4) & sirm::kStreamEnable) != 0;
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            changed = enable != streamEnabled;
            streamEnabled = enable;
        }
        if (changed && enable) streamChannel.enable(transferSizes());
        if (changed && !enable) streamChannel.disable();
    }
    return gencp::kSuccess;
}

Status Usb3Device::command(Token token, const std::uint8_t* bytes, std::size_t length, AckQueue& acks) {
    std::chrono::milliseconds delay;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Status claimed = claimLocked(token, kControlInterface);
        if (claimed != Status::Ok) return claimed;
        delay = responseDelay;
    }
    const auto now = std::chrono::steady_clock::now();
    GencpCommand cmd;
    std::uint16_t status = parseCommand(bytes, length, cmd);
    std::vector<std::uint8_t> ack;
    if (status != gencp::kSuccess) {
        const std::uint16_t ackCommand = static_cast<std::uint16_t>(cmd.command | 1);
        ack = acknowledge(status, ackCommand, cmd.requestId);
    } else if (cmd.command == gencp::kReadMemoryCmd) {
        if (cmd.readLength > kMaxAckTransfer - gencp::kHeaderSize) {
            ack = acknowledge(gencp::kInvalidParameter, gencp::kReadMemoryAck, cmd.requestId);
        } else {
            std::vector<std::uint8_t> data(cmd.readLength);
            readRegisters(cmd.address, data.data(), data.size());
            ack = acknowledge(gencp::kSuccess, gencp::kReadMemoryAck, cmd.requestId, data.data(), data.size());
        }
    } else {
        status = writeRegisters(cmd.address, cmd.data, cmd.dataLength);
        const auto written = static_cast<std::uint16_t>(status == gencp::kSuccess ? cmd.dataLength : 0);
        ack = writeAcknowledge(status, cmd.requestId, written);
    }
    if ((cmd.flags & gencp::kFlagRequestAck) == 0 && status == gencp::kSuccess) return Status::Ok;
    if (delay.count() > 0) {
        // The answer will take longer than the device's announced response
        // time: say so first, with how much longer to wait.
        const auto extra = static_cast<std::uint16_t>(std::min<long long>(delay.count() + kMaxResponseTimeMs, 0xffff));
        acks.push_back({pendingAcknowledge(cmd.requestId, extra), now});
    }
    acks.push_back({std::move(ack), now + delay});
    return Status::Ok;
}

Status Usb3Device::control(const std::uint8_t setup[8], std::vector<std::uint8_t>& data) {
    const std::uint8_t requestType = setup[0];
    const std::uint8_t request = setup[1];
    const auto value = static_cast<std::uint16_t>(getLe(setup + 2, 2));
    const auto index = static_cast<std::uint16_t>(getLe(setup + 4, 2));
    const auto length = static_cast<std::uint16_t>(getLe(setup + 6, 2));
    std::lock_guard<std::mutex> lock(mutex);
    if (!present) return Status::NoDevice;
    if ((requestType & 0x80) != 0 && request == kGetDescriptor) {
        const std::uint8_t type = static_cast<std::uint8_t>(value >> 8);
        const std::uint8_t number = static_cast<std::uint8_t>(value & 0xff);
        std::vector<std::uint8_t> descriptor;
        if (type == 1) descriptor = deviceDescriptor();
        if (type == 2 && number == 0) descriptor = configurationDescriptor();
        if (type == 3) descriptor = stringDescriptor(names, number);
        if (descriptor.empty()) return Status::Stall;
        if (descriptor.size() > length) descriptor.resize(length);
        data = std::move(descriptor);
        return Status::Ok;
    }
    if ((requestType & 0x1f) == kRecipientEndpoint && value == 0 &&
        (request == kSetFeature || request == kClearFeature)) {
        const std::uint8_t endpoint = static_cast<std::uint8_t>(index & 0xff);
        if (endpoint != kControlOutEndpoint && endpoint != kControlInEndpoint && endpoint != kStreamInEndpoint) {
            return Status::Stall;
        }
        if (request == kSetFeature) {
            halted.insert(endpoint);
        } else {
            halted.erase(endpoint);
            if (endpoint == kStreamInEndpoint) streamChannel.flush();
        }
        data.clear();
        return Status::Ok;
    }
    return Status::Stall;
}

Status Usb3Device::clearHalt(std::uint8_t endpoint) {
    std::uint8_t setup[8] = {kRecipientEndpoint, kClearFeature, 0, 0, endpoint, 0, 0, 0};
    std::vector<std::uint8_t> none;
    return control(setup, none);
}

Status Usb3Device::streamAccess(Token token) {
    std::lock_guard<std::mutex> lock(mutex);
    const Status claimed = claimLocked(token, kStreamInterface);
    if (claimed != Status::Ok) return claimed;
    if (halted.count(kStreamInEndpoint) != 0) return Status::Stall;
    return Status::Ok;
}

}  // namespace camsim::usb3
