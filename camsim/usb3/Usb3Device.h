#pragma once

// The simulated camera as a USB3 Vision device: its descriptors, who holds
// which interface, its control endpoint (GenCP commands on the model's
// register memory, the SIRM at the front end's own addresses), its stream
// endpoint, halts, and whether it is plugged in.
//
// Host handles are named by tokens. The kernel of a real host lets any number
// of handles open a device but only one claim an interface; a transfer on an
// interface nobody claimed claims it for the sender, as usbfs does.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "PayloadSize.h"
#include "StreamChannel.h"
#include "U3vBootstrap.h"
#include "UsbDescriptors.h"
#include "UsbWire.h"
#include "model/CameraModel.h"

namespace camsim::usb3 {

using Token = std::uint64_t;

// Acknowledges waiting on one handle's control IN endpoint.
struct PendingAck {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point readyAt;
};
using AckQueue = std::deque<PendingAck>;

class Usb3Device {
public:
    Usb3Device(CameraModel& model, const BootstrapLayout& layout);

    const DeviceStrings& strings() const { return names; }
    const BootstrapLayout& layout() const { return bootstrap; }

    std::uint64_t plugNumber() const;
    bool pluggedAs(std::uint64_t plugNumber) const;
    void unplug();
    void plug();
    void setResponseDelay(std::chrono::milliseconds delay);

    usb3wire::Status claim(Token token, std::uint8_t interfaceNumber);
    void release(Token token, std::uint8_t interfaceNumber);
    // A handle closed (or its process ended): what it held is free again.
    void releaseAll(Token token);

    // A command on the control OUT endpoint; its acknowledges go to `acks`.
    usb3wire::Status command(Token token, const std::uint8_t* bytes, std::size_t length, AckQueue& acks);

    // A control transfer on endpoint 0: GET_DESCRIPTOR, and SET_FEATURE /
    // CLEAR_FEATURE of an endpoint's halt. `data` is the OUT data, or gets the
    // IN data.
    usb3wire::Status control(const std::uint8_t setup[8], std::vector<std::uint8_t>& data);
    usb3wire::Status clearHalt(std::uint8_t endpoint);

    // Whether `token` may read the stream endpoint now.
    usb3wire::Status streamAccess(Token token);
    StreamChannel& stream() { return streamChannel; }

private:
    usb3wire::Status claimLocked(Token token, std::uint8_t interfaceNumber);
    void readRegisters(std::uint64_t address, std::uint8_t* out, std::size_t length);
    std::uint16_t writeRegisters(std::uint64_t address, const std::uint8_t* data, std::size_t length);
    TransferSizes transferSizes() const;

    CameraModel& model;
    BootstrapLayout bootstrap;
    DeviceStrings names;
    PayloadSize payloadSize;
    StreamChannel streamChannel;

    mutable std::mutex mutex;
    std::map<std::uint8_t, Token> claims;
    std::set<std::uint8_t> halted;
    std::uint64_t plugCount = 1;
    bool present = true;
    std::chrono::milliseconds responseDelay{0};
    bool streamEnabled = false;
};

}  // namespace camsim::usb3
