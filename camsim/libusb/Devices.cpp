// The test libusb's contexts, device lists, descriptors, handles, claims and
// the blocking transfer calls (over DeviceIo.h): each simulated camera named in
// TEVRA_CAMSIM_SOCKETS (colon-separated Unix socket paths) is one USB device.

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Async.h"
#include "Descriptors.h"
#include "DeviceIo.h"

namespace tevra_libusb {
namespace {

std::vector<std::string> socketPaths() {
    std::vector<std::string> paths;
    const char* value = std::getenv("TEVRA_CAMSIM_SOCKETS");
    if (value == nullptr) return paths;
    std::string all = value;
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        if (end > start) paths.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

}  // namespace
}  // namespace tevra_libusb

using namespace tevra_libusb;

int libusb_init(libusb_context** context) {
    if (context == nullptr) {
        std::lock_guard<std::mutex> lock(defaultMutex());
        if (defaultContext() == nullptr) {
            defaultContext() = new libusb_context;
        } else {
            ++defaultContext()->references;
        }
        return LIBUSB_SUCCESS;
    }
    *context = new libusb_context;
    return LIBUSB_SUCCESS;
}

void libusb_exit(libusb_context* context) {
    if (context == nullptr) {
        std::lock_guard<std::mutex> lock(defaultMutex());
        context = defaultContext();
        if (context == nullptr || --context->references > 0) return;
        defaultContext() = nullptr;
    }
    for (auto& entry : context->devices) unrefDevice(entry.second);
    for (auto& event : context->hotplugEvents) unrefDevice(event.first);
    for (TransferState* state : context->completed) state->submitted = false;
    delete context;
}

ssize_t libusb_get_device_list(libusb_context* context, libusb_device*** list) {
    context = contextOf(context);
    if (context == nullptr || list == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    std::vector<libusb_device*> found;
    const std::vector<std::string> paths = socketPaths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Channel describe;
        Message reply;
        std::vector<std::uint8_t> bytes;
        if (describe.connect(paths[i], camsim::usb3wire::Kind::Describe, 0, reply, &bytes) !=
                static_cast<std::uint32_t>(Status::Ok) ||
            bytes.size() < LIBUSB_DT_DEVICE_SIZE) {
            continue;  // nobody listens there, or the device is unplugged
        }
        std::lock_guard<std::mutex> lock(context->mutex);
        libusb_device*& known = context->devices[paths[i]];
        if (known != nullptr && (known->plugNumber != reply.arg0 || known->gone.load())) {
            unrefDevice(known);
            known = nullptr;
        }
        if (known == nullptr) {
            known = new libusb_device;
            known->context = context;
            known->socketPath = paths[i];
            known->plugNumber = reply.arg0;
            known->busNumber = 1;
            known->address = static_cast<std::uint8_t>(1 + (i * 16 + reply.arg0) % 127);
            known->deviceDescriptor.assign(bytes.begin(), bytes.begin() + LIBUSB_DT_DEVICE_SIZE);
            known->configuration.assign(bytes.begin() + LIBUSB_DT_DEVICE_SIZE, bytes.end());
        }
        known->references.fetch_add(1);
        found.push_back(known);
    }
    auto** out = static_cast<libusb_device**>(std::calloc(found.size() + 1, sizeof(libusb_device*)));
    if (out == nullptr) {
        for (libusb_device* device : found) unrefDevice(device);
        return LIBUSB_ERROR_NO_MEM;
    }
    std::copy(found.begin(), found.end(), out);
    *list = out;
    return static_cast<ssize_t>(found.size());
}

void libusb_free_device_list(libusb_device** list, int unrefDevices) {
    if (list == nullptr) return;
    if (unrefDevices != 0) {
        for (libusb_device** device = list; *device != nullptr; ++device) unrefDevice(*device);
    }
    std::free(list);
}

libusb_device* libusb_ref_device(libusb_device* device) {
    if (device != nullptr) device->references.fetch_add(1);
    return device;
}

void libusb_unref_device(libusb_device* device) { unrefDevice(device); }

int libusb_get_device_descriptor(libusb_device* device, struct libusb_device_descriptor* descriptor) {
    if (device == nullptr || descriptor == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    return parseDeviceDescriptor(device->deviceDescriptor, *descriptor) ? LIBUSB_SUCCESS : LIBUSB_ERROR_IO;
}

int libusb_get_config_descriptor(libusb_device* device, uint8_t index, struct libusb_config_descriptor** config) {
    if (device == nullptr || config == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    *config = nullptr;
    if (index != 0) return LIBUSB_ERROR_NOT_FOUND;
    *config = parseConfiguration(device->configuration);
    return *config != nullptr ? LIBUSB_SUCCESS : LIBUSB_ERROR_IO;
}

int libusb_get_active_config_descriptor(libusb_device* device, struct libusb_config_descriptor** config) {
    return libusb_get_config_descriptor(device, 0, config);
}

int libusb_get_config_descriptor_by_value(libusb_device* device, uint8_t value,
                                          struct libusb_config_descriptor** config) {
    if (value != 1) return LIBUSB_ERROR_NOT_FOUND;
    return libusb_get_config_descriptor(device, 0, config);
}

void libusb_free_config_descriptor(struct libusb_config_descriptor* config) { freeConfiguration(config); }

uint8_t libusb_get_bus_number(libusb_device* device) { return device != nullptr ? device->busNumber : 0; }

uint8_t libusb_get_device_address(libusb_device* device) { return device != nullptr ? device->address : 0; }

uint8_t libusb_get_port_number(libusb_device* device) { return device != nullptr ? device->address : 0; }

int libusb_get_port_numbers(libusb_device* device, uint8_t* numbers, int length) {
    if (device == nullptr || numbers == nullptr || length < 1) return LIBUSB_ERROR_OVERFLOW;
    numbers[0] = device->address;
    return 1;
}

libusb_device* libusb_get_parent(libusb_device*) { return nullptr; }

int libusb_get_device_speed(libusb_device*) { return LIBUSB_SPEED_SUPER; }

int libusb_get_max_packet_size(libusb_device* device, unsigned char) {
    return device != nullptr ? 1024 : LIBUSB_ERROR_INVALID_PARAM;
}

int libusb_get_max_iso_packet_size(libusb_device*, unsigned char) { return LIBUSB_ERROR_NOT_FOUND; }

int libusb_open(libusb_device* device, libusb_device_handle** handle) {
    if (device == nullptr || handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    if (device->gone.load()) return LIBUSB_ERROR_NO_DEVICE;
    auto* opened = new libusb_device_handle;
    Message reply;
    const std::uint32_t status = opened->control.connect(device->socketPath, camsim::usb3wire::Kind::Control, 0, reply);
    if (status != static_cast<std::uint32_t>(Status::Ok) || reply.arg0 != device->plugNumber) {
        delete opened;
        // Nobody answers, or another plug-in of the device does: this one is gone.
        markGone(device);
        return LIBUSB_ERROR_NO_DEVICE;
    }
    opened->token = reply.arg1;
    opened->device = libusb_ref_device(device);
    {
        std::lock_guard<std::mutex> lock(device->context->mutex);
        device->context->handles.push_back(opened);
    }
    *handle = opened;
    return LIBUSB_SUCCESS;
}

void libusb_close(libusb_device_handle* handle) {
    if (handle == nullptr) return;
    stopEndpointQueues(handle);
    // Released before the connection ends, so that the next claim, from any
    // process, finds the interfaces free.
    std::vector<int> claimed;
    {
        std::lock_guard<std::mutex> lock(handle->claimsMutex);
        claimed.swap(handle->claimed);
    }
    for (int interfaceNumber : claimed) libusb_release_interface(handle, interfaceNumber);
    libusb_context* context = handle->device->context;
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        auto& handles = context->handles;
        handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    }
    handle->control.closeNow();
    if (handle->data) handle->data->closeNow();
    unrefDevice(handle->device);
    delete handle;
}

libusb_device* libusb_get_device(libusb_device_handle* handle) { return handle != nullptr ? handle->device : nullptr; }

libusb_device_handle* libusb_open_device_with_vid_pid(libusb_context* context, uint16_t vendor, uint16_t product) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    libusb_device_handle* handle = nullptr;
    for (ssize_t i = 0; i < count && handle == nullptr; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS && descriptor.idVendor == vendor &&
            descriptor.idProduct == product && libusb_open(list[i], &handle) != LIBUSB_SUCCESS) {
            handle = nullptr;
        }
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    return handle;
}

int libusb_claim_interface(libusb_device_handle* handle, int interfaceNumber) {
    if (handle == nullptr || interfaceNumber < 0) return LIBUSB_ERROR_INVALID_PARAM;
    std::size_t got = 0;
    const int result = requestOn(handle, handle->control, Op::Claim, static_cast<std::uint64_t>(interfaceNumber), 0,
                                 nullptr, 0, 0, nullptr, 0, got);
    if (result == LIBUSB_SUCCESS) {
        std::lock_guard<std::mutex> lock(handle->claimsMutex);
        if (std::find(handle->claimed.begin(), handle->claimed.end(), interfaceNumber) == handle->claimed.end()) {
            handle->claimed.push_back(interfaceNumber);
        }
    }
    return result == LIBUSB_ERROR_INVALID_PARAM ? LIBUSB_ERROR_NOT_FOUND : result;
}

int libusb_release_interface(libusb_device_handle* handle, int interfaceNumber) {
    if (handle == nullptr || interfaceNumber < 0) return LIBUSB_ERROR_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(handle->claimsMutex);
        auto& claimed = handle->claimed;
        claimed.erase(std::remove(claimed.begin(), claimed.end(), interfaceNumber), claimed.end());
    }
    std::size_t got = 0;
    return requestOn(handle, handle->control, Op::Release, static_cast<std::uint64_t>(interfaceNumber), 0, nullptr, 0,
                     0, nullptr, 0, got);
}

int libusb_clear_halt(libusb_device_handle* handle, unsigned char endpoint) {
    if (handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    std::size_t got = 0;
    const int result = requestOn(handle, handle->control, Op::ClearHalt, endpoint, 0, nullptr, 0, 0, nullptr, 0, got);
    return result == LIBUSB_ERROR_PIPE ? LIBUSB_ERROR_NOT_FOUND : result;
}

int libusb_set_auto_detach_kernel_driver(libusb_device_handle* handle, int) {
    // No kernel driver ever binds a simulated camera.
    return handle != nullptr ? LIBUSB_SUCCESS : LIBUSB_ERROR_INVALID_PARAM;
}

int libusb_kernel_driver_active(libusb_device_handle* handle, int) {
    return handle != nullptr ? 0 : LIBUSB_ERROR_INVALID_PARAM;
}

int libusb_get_configuration(libusb_device_handle* handle, int* configuration) {
    if (handle == nullptr || configuration == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    *configuration = 1;
    return LIBUSB_SUCCESS;
}

int libusb_set_configuration(libusb_device_handle* handle, int configuration) {
    if (handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    return configuration == 1 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int libusb_set_interface_alt_setting(libusb_device_handle* handle, int, int alternate) {
    if (handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    return alternate == 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int libusb_control_transfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                            uint16_t index, unsigned char* data, uint16_t length, unsigned int timeout) {
    return controlTransfer(handle, requestType, request, value, index, data, length, timeout);
}

int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                         int* transferred, unsigned int timeout) {
    int moved = 0;
    const int result = bulkTransfer(handle, endpoint, data, length, moved, timeout);
    if (transferred != nullptr) *transferred = moved;
    return result;
}

int libusb_interrupt_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                              int* transferred, unsigned int timeout) {
    return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeout);
}

int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length) {
    if (handle == nullptr || data == nullptr || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    if (index == 0) return LIBUSB_ERROR_INVALID_PARAM;
    unsigned char buffer[255];
    // The first language the device lists, then the string in it.
    int result = controlTransfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR, LIBUSB_DT_STRING << 8, 0,
                                 buffer, sizeof buffer, 1000);
    if (result < 0) return result;
    if (result < 4) return LIBUSB_ERROR_IO;
    const std::uint16_t language = static_cast<std::uint16_t>(buffer[2] | (buffer[3] << 8));
    result = controlTransfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                             static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | index), language, buffer,
                             sizeof buffer, 1000);
    if (result < 0) return result;
    if (result < 2 || buffer[1] != LIBUSB_DT_STRING || buffer[0] > result) return LIBUSB_ERROR_IO;
    int out = 0;
    for (int i = 2; i + 1 < buffer[0] && out < length - 1; i += 2) {
        data[out++] = (buffer[i + 1] != 0 || (buffer[i] & 0x80) != 0) ? '?' : buffer[i];
    }
    data[out] = 0;
    return out;
}
