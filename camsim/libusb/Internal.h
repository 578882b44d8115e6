#pragma once

// The test libusb's own objects behind libusb.h's opaque types: a context
// knows the simulated cameras it listed, the handles opened from them, the
// finished asynchronous transfers and the hotplug callbacks it owes calls to.
//
// Threads: libusb allows every call from any thread; each object guards its
// state with its own mutex, and callbacks run without any lock held.

#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Channel.h"

namespace tevra_libusb {

// One line on stderr, prefixed with the library's name.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct TransferState;

struct HotplugCallback {
    int id = 0;
    int events = 0;
    libusb_hotplug_callback_fn callback = nullptr;
    void* userData = nullptr;
};

}  // namespace tevra_libusb

struct libusb_context {
    std::mutex mutex;
    std::condition_variable wake;
    // Listed devices by socket path; each entry holds one reference.
    std::map<std::string, libusb_device*> devices;
    std::vector<libusb_device_handle*> handles;
    std::deque<tevra_libusb::TransferState*> completed;
    std::vector<tevra_libusb::HotplugCallback> hotplug;
    std::deque<std::pair<libusb_device*, libusb_hotplug_event>> hotplugEvents;  // each holds a reference
    int nextHotplugId = 1;
    int references = 1;  // libusb_init on the default context counts
};

struct libusb_device {
    libusb_context* context = nullptr;
    std::atomic<int> references{1};
    std::string socketPath;
    std::uint64_t plugNumber = 0;
    std::uint8_t busNumber = 1;
    std::uint8_t address = 0;
    std::vector<std::uint8_t> deviceDescriptor;
    std::vector<std::uint8_t> configuration;
    std::atomic<bool> gone{false};
};

// One endpoint's queue of submitted transfers, served in order by a thread of
// its own, as the host controller serves an endpoint's transfers.
struct EndpointQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<tevra_libusb::TransferState*> waiting;
    tevra_libusb::TransferState* inFlight = nullptr;
    bool stopping = false;
    std::thread worker;
};

struct libusb_device_handle {
    libusb_device* device = nullptr;
    tevra_libusb::Channel control;
    std::mutex dataMutex;
    std::unique_ptr<tevra_libusb::Channel> data;  // opened at the first stream transfer
    std::uint64_t token = 0;
    std::mutex claimsMutex;
    std::vector<int> claimed;  // interfaces this handle claimed, released at close
    std::mutex queuesMutex;
    std::map<unsigned char, std::unique_ptr<EndpointQueue>> queues;
};

namespace tevra_libusb {

// The private part of a transfer, allocated just before libusb's public one
// (whose isochronous descriptors follow it).
struct alignas(alignof(std::max_align_t)) TransferState {
    std::atomic<bool> submitted{false};
    std::atomic<bool> cancelRequested{false};

    libusb_transfer* transfer() {
        return reinterpret_cast<libusb_transfer*>(reinterpret_cast<char*>(this) + sizeof(TransferState));
    }
};

}  // namespace tevra_libusb
