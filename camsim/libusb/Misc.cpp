// The test libusb's informational calls, and every libusb call a simulated
// camera has no use for: those answer LIBUSB_ERROR_NOT_SUPPORTED (or do
// nothing) and say so on stderr.

#include <cstdarg>

#include "DeviceIo.h"

using tevra_libusb::logLine;

namespace {

int unsupported(const char* name) {
    logLine("%s is not supported by the simulated USB stack", name);
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

}  // namespace

const char* libusb_error_name(int code) {
    switch (code) {
        case LIBUSB_SUCCESS: return "LIBUSB_SUCCESS / LIBUSB_TRANSFER_COMPLETED";
        case LIBUSB_ERROR_IO: return "LIBUSB_ERROR_IO";
        case LIBUSB_ERROR_INVALID_PARAM: return "LIBUSB_ERROR_INVALID_PARAM";
        case LIBUSB_ERROR_ACCESS: return "LIBUSB_ERROR_ACCESS";
        case LIBUSB_ERROR_NO_DEVICE: return "LIBUSB_ERROR_NO_DEVICE";
        case LIBUSB_ERROR_NOT_FOUND: return "LIBUSB_ERROR_NOT_FOUND";
        case LIBUSB_ERROR_BUSY: return "LIBUSB_ERROR_BUSY";
        case LIBUSB_ERROR_TIMEOUT: return "LIBUSB_ERROR_TIMEOUT";
        case LIBUSB_ERROR_OVERFLOW: return "LIBUSB_ERROR_OVERFLOW";
        case LIBUSB_ERROR_PIPE: return "LIBUSB_ERROR_PIPE";
        case LIBUSB_ERROR_INTERRUPTED: return "LIBUSB_ERROR_INTERRUPTED";
        case LIBUSB_ERROR_NO_MEM: return "LIBUSB_ERROR_NO_MEM";
        case LIBUSB_ERROR_NOT_SUPPORTED: return "LIBUSB_ERROR_NOT_SUPPORTED";
        case LIBUSB_ERROR_OTHER: return "LIBUSB_ERROR_OTHER";
        default: return "**UNKNOWN**";
    }
}

const char* libusb_strerror(int code) {
    switch (code) {
        case LIBUSB_SUCCESS: return "Success";
        case LIBUSB_ERROR_IO: return "Input/Output Error";
        case LIBUSB_ERROR_INVALID_PARAM: return "Invalid parameter";
        case LIBUSB_ERROR_ACCESS: return "Access denied (insufficient permissions)";
        case LIBUSB_ERROR_NO_DEVICE: return "No such device (it may have been disconnected)";
        case LIBUSB_ERROR_NOT_FOUND: return "Entity not found";
        case LIBUSB_ERROR_BUSY: return "Resource busy";
        case LIBUSB_ERROR_TIMEOUT: return "Operation timed out";
        case LIBUSB_ERROR_OVERFLOW: return "Overflow";
        case LIBUSB_ERROR_PIPE: return "Pipe error";
        case LIBUSB_ERROR_INTERRUPTED: return "System call interrupted (perhaps due to signal)";
        case LIBUSB_ERROR_NO_MEM: return "Insufficient memory";
        case LIBUSB_ERROR_NOT_SUPPORTED: return "Operation not supported or unimplemented on this platform";
        default: return "Other error";
    }
}

const struct libusb_version* libusb_get_version(void) {
    static const libusb_version version = {1, 0, 25, 0, "", "https://libusb.info (tevra-camsim simulated stack)"};
    return &version;
}

int libusb_has_capability(uint32_t capability) {
    return capability == LIBUSB_CAP_HAS_CAPABILITY || capability == LIBUSB_CAP_HAS_HOTPLUG ? 1 : 0;
}

int libusb_setlocale(const char*) { return LIBUSB_SUCCESS; }

void libusb_set_debug(libusb_context*, int) {}

void libusb_set_log_cb(libusb_context*, libusb_log_cb, int) {}

int libusb_set_option(libusb_context*, enum libusb_option option, ...) {
    // The log level is accepted (there is little to log); the rest concern a
    // real host's devices.
    if (option == LIBUSB_OPTION_LOG_LEVEL) return LIBUSB_SUCCESS;
    return unsupported("libusb_set_option");
}

int libusb_wrap_sys_device(libusb_context*, intptr_t, libusb_device_handle**) {
    return unsupported("libusb_wrap_sys_device");
}

int libusb_reset_device(libusb_device_handle*) { return unsupported("libusb_reset_device"); }

int libusb_detach_kernel_driver(libusb_device_handle*, int) { return LIBUSB_ERROR_NOT_FOUND; }

int libusb_attach_kernel_driver(libusb_device_handle*, int) { return LIBUSB_ERROR_NOT_FOUND; }

int libusb_alloc_streams(libusb_device_handle*, uint32_t, unsigned char*, int) {
    return unsupported("libusb_alloc_streams");
}

int libusb_free_streams(libusb_device_handle*, unsigned char*, int) { return unsupported("libusb_free_streams"); }

unsigned char* libusb_dev_mem_alloc(libusb_device_handle*, size_t) {
    unsupported("libusb_dev_mem_alloc");
    return nullptr;
}

int libusb_dev_mem_free(libusb_device_handle*, unsigned char*, size_t) { return unsupported("libusb_dev_mem_free"); }

void libusb_transfer_set_stream_id(struct libusb_transfer*, uint32_t) { unsupported("libusb_transfer_set_stream_id"); }

uint32_t libusb_transfer_get_stream_id(struct libusb_transfer*) { return 0; }

int libusb_get_port_path(libusb_context*, libusb_device* device, uint8_t* path, uint8_t length) {
    return libusb_get_port_numbers(device, path, length);
}

int libusb_get_ss_endpoint_companion_descriptor(libusb_context*, const struct libusb_endpoint_descriptor*,
                                                struct libusb_ss_endpoint_companion_descriptor** out) {
    if (out != nullptr) *out = nullptr;
    return unsupported("libusb_get_ss_endpoint_companion_descriptor");
}

void libusb_free_ss_endpoint_companion_descriptor(struct libusb_ss_endpoint_companion_descriptor*) {}

int libusb_get_bos_descriptor(libusb_device_handle*, struct libusb_bos_descriptor** out) {
    if (out != nullptr) *out = nullptr;
    return unsupported("libusb_get_bos_descriptor");
}

void libusb_free_bos_descriptor(struct libusb_bos_descriptor*) {}

int libusb_get_usb_2_0_extension_descriptor(libusb_context*, struct libusb_bos_dev_capability_descriptor*,
                                            struct libusb_usb_2_0_extension_descriptor** out) {
    if (out != nullptr) *out = nullptr;
    return unsupported("libusb_get_usb_2_0_extension_descriptor");
}

void libusb_free_usb_2_0_extension_descriptor(struct libusb_usb_2_0_extension_descriptor*) {}

int libusb_get_ss_usb_device_capability_descriptor(libusb_context*, struct libusb_bos_dev_capability_descriptor*,
                                                   struct libusb_ss_usb_device_capability_descriptor** out) {
    if (out != nullptr) *out = nullptr;
    return unsupported("libusb_get_ss_usb_device_capability_descriptor");
}

void libusb_free_ss_usb_device_capability_descriptor(struct libusb_ss_usb_device_capability_descriptor*) {}

int libusb_get_container_id_descriptor(libusb_context*, struct libusb_bos_dev_capability_descriptor*,
                                       struct libusb_container_id_descriptor** out) {
    if (out != nullptr) *out = nullptr;
    return unsupported("libusb_get_container_id_descriptor");
}

void libusb_free_container_id_descriptor(struct libusb_container_id_descriptor*) {}

// Event-loop plumbing for hosts that run their own poll loop: there are no
// file descriptors to hand out, so such hosts call libusb_handle_events*.
int libusb_try_lock_events(libusb_context*) { return 0; }
void libusb_lock_events(libusb_context*) {}
void libusb_unlock_events(libusb_context*) {}
int libusb_event_handling_ok(libusb_context*) { return 1; }
int libusb_event_handler_active(libusb_context*) { return 0; }
void libusb_interrupt_event_handler(libusb_context* context) {
    context = tevra_libusb::contextOf(context);
    if (context != nullptr) context->wake.notify_all();
}
void libusb_lock_event_waiters(libusb_context*) {}
void libusb_unlock_event_waiters(libusb_context*) {}
int libusb_wait_for_event(libusb_context* context, struct timeval* tv) {
    return libusb_handle_events_timeout(context, tv) == LIBUSB_SUCCESS ? 0 : 1;
}
int libusb_pollfds_handle_timeouts(libusb_context*) { return 1; }
int libusb_get_next_timeout(libusb_context*, struct timeval*) { return 0; }

const struct libusb_pollfd** libusb_get_pollfds(libusb_context*) {
    unsupported("libusb_get_pollfds");
    return nullptr;
}

void libusb_free_pollfds(const struct libusb_pollfd**) {}

void libusb_set_pollfd_notifiers(libusb_context*, libusb_pollfd_added_cb, libusb_pollfd_removed_cb, void*) {
    unsupported("libusb_set_pollfd_notifiers");
}
