// The test libusb's devices as the other parts use them: the default
// context, a device's references and its loss, and the blocking requests on a
// handle's connections to the simulator.

#include "DeviceIo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "UsbDescriptors.h"

namespace tevra_libusb {
namespace {

namespace wire = camsim::usb3wire;

int resultOf(std::uint32_t status) {
    switch (status) {
        case static_cast<std::uint32_t>(Status::Ok): return LIBUSB_SUCCESS;
        case static_cast<std::uint32_t>(Status::NoDevice): return LIBUSB_ERROR_NO_DEVICE;
        case static_cast<std::uint32_t>(Status::Busy): return LIBUSB_ERROR_BUSY;
        case static_cast<std::uint32_t>(Status::Timeout): return LIBUSB_ERROR_TIMEOUT;
        case static_cast<std::uint32_t>(Status::Stall): return LIBUSB_ERROR_PIPE;
        case static_cast<std::uint32_t>(Status::Cancelled): return LIBUSB_ERROR_INTERRUPTED;
        case static_cast<std::uint32_t>(Status::Invalid): return LIBUSB_ERROR_INVALID_PARAM;
        case kConnectionLost: return LIBUSB_ERROR_NO_DEVICE;
        default: return LIBUSB_ERROR_IO;
    }
}

}  // namespace

std::mutex& defaultMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

libusb_context*& defaultContext() {
    static libusb_context* context = nullptr;
    return context;
}

int requestOn(libusb_device_handle* handle, Channel& channel, Op op, std::uint64_t arg0, std::uint64_t arg1,
              const void* out, std::size_t outLength, std::uint32_t ask, void* in, std::size_t capacity,
              std::size_t& got, Message* reply, const std::atomic<bool>* cancelled) {
    if (handle->device->gone.load()) return LIBUSB_ERROR_NO_DEVICE;
    const std::uint32_t status =
        channel.request(op, arg0, arg1, out, outLength, ask, in, capacity, got, reply, cancelled);
    const int result = resultOf(status);
    if (result == LIBUSB_ERROR_NO_DEVICE) markGone(handle->device);
    return result;
}

void logLine(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "tevra-camsim libusb: %s\n", text);
}

libusb_context* contextOf(libusb_context* context) {
    if (context != nullptr) return context;
    std::lock_guard<std::mutex> lock(defaultMutex());
    return defaultContext();
}

void unrefDevice(libusb_device* device) {
    if (device != nullptr && device->references.fetch_sub(1) == 1) delete device;
}

void markGone(libusb_device* device) {
    if (device->gone.exchange(true)) return;
    libusb_context* context = device->context;
    std::lock_guard<std::mutex> lock(context->mutex);
    device->references.fetch_add(1);
    context->hotplugEvents.emplace_back(device, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    context->wake.notify_all();
}

Channel* dataChannel(libusb_device_handle* handle) {
    std::lock_guard<std::mutex> lock(handle->dataMutex);
    if (handle->data) return handle->data.get();
    auto channel = std::make_unique<Channel>();
    Message reply;
    const std::uint32_t status = channel->connect(handle->device->socketPath, wire::Kind::Data, handle->token, reply);
    if (status != static_cast<std::uint32_t>(Status::Ok) || reply.arg0 != handle->device->plugNumber) return nullptr;
    handle->data = std::move(channel);
    return handle->data.get();
}

int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                 int& transferred, unsigned int timeoutMs, const std::atomic<bool>* cancelled) {
    transferred = 0;
    if (handle == nullptr || length < 0 || (data == nullptr && length > 0)) return LIBUSB_ERROR_INVALID_PARAM;
    if (handle->device->gone.load()) return LIBUSB_ERROR_NO_DEVICE;
    std::size_t got = 0;
    int result;
    if (endpoint == camsim::usb3::kStreamInEndpoint) {
        Channel* channel = dataChannel(handle);
        if (channel == nullptr) {
            markGone(handle->device);
            return LIBUSB_ERROR_NO_DEVICE;
        }
        const auto ask = static_cast<std::uint32_t>(std::min<int>(length, static_cast<int>(wire::kMaxPayload)));
        result = requestOn(handle, *channel, Op::BulkIn, endpoint, timeoutMs, nullptr, 0, ask, data, length, got,
                           nullptr, cancelled);
    } else if ((endpoint & LIBUSB_ENDPOINT_IN) != 0) {
        result = requestOn(handle, handle->control, Op::BulkIn, endpoint, timeoutMs, nullptr, 0,
                           static_cast<std::uint32_t>(length), data, length, got);
    } else {
        Message reply;
        result = requestOn(handle, handle->control, Op::BulkOut, endpoint, timeoutMs, data, length, 0, nullptr, 0, got,
                           &reply);
        if (result == LIBUSB_SUCCESS) got = reply.arg0;
    }
    transferred = static_cast<int>(got);
    return result;
}

int controlTransfer(libusb_device_handle* handle, std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                    std::uint16_t index, unsigned char* data, std::uint16_t length, unsigned int timeoutMs) {
    if (handle == nullptr || (data == nullptr && length > 0)) return LIBUSB_ERROR_INVALID_PARAM;
    std::uint64_t setup = requestType | (static_cast<std::uint64_t>(request) << 8) |
                          (static_cast<std::uint64_t>(value) << 16) | (static_cast<std::uint64_t>(index) << 32) |
                          (static_cast<std::uint64_t>(length) << 48);
    const bool in = (requestType & LIBUSB_ENDPOINT_IN) != 0;
    std::size_t got = 0;
    const int result = requestOn(handle, handle->control, Op::ControlTransfer, setup, timeoutMs, in ? nullptr : data,
                                 in ? 0 : length, 0, in ? data : nullptr, in ? length : 0, got);
    if (result != LIBUSB_SUCCESS) return result;
    return in ? static_cast<int>(got) : length;
}

}  // namespace tevra_libusb
