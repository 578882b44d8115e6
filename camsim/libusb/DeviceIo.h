#pragma once

// The test libusb's devices as its other parts use them: the default context,
// a device's references and its loss, and the blocking requests on a handle's
// connections to the simulator. Devices.cpp and Async.cpp stand on this;
// it calls neither of them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Internal.h"

namespace tevra_libusb {

// The context that libusb calls given a null context use, and its lock.
std::mutex& defaultMutex();
libusb_context*& defaultContext();
libusb_context* contextOf(libusb_context* context);

void unrefDevice(libusb_device* device);

// The device is gone: later calls fail with LIBUSB_ERROR_NO_DEVICE and the
// context's DEVICE_LEFT callbacks are due.
void markGone(libusb_device* device);

// A blocking request on one of the handle's connections; a lost connection
// or an answer of NoDevice marks the device gone.
int requestOn(libusb_device_handle* handle, Channel& channel, Op op, std::uint64_t arg0, std::uint64_t arg1,
              const void* out, std::size_t outLength, std::uint32_t ask, void* in, std::size_t capacity,
              std::size_t& got, Message* reply = nullptr, const std::atomic<bool>* cancelled = nullptr);

// The stream endpoint's connection of a handle, opened on first use; null
// when it cannot be opened.
Channel* dataChannel(libusb_device_handle* handle);

// A bulk or interrupt transfer, blocking: the libusb result code and the
// bytes moved. On the stream endpoint a set `cancelled` flag keeps the
// request from being sent (LIBUSB_ERROR_INTERRUPTED).
int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                 int& transferred, unsigned int timeoutMs, const std::atomic<bool>* cancelled = nullptr);
int controlTransfer(libusb_device_handle* handle, std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                    std::uint16_t index, unsigned char* data, std::uint16_t length, unsigned int timeoutMs);

}  // namespace tevra_libusb
