// The test libusb's asynchronous transfers, event handling and hotplug
// callbacks. Each endpoint of a handle serves its submitted transfers in
// order on a thread of its own; finished transfers wait in their context
// until a libusb_handle_events* call runs their callbacks, on the caller's
// thread, as libusb does. The same calls notice a simulator that closed a
// handle's connection (unplugged, or ended) and run the DEVICE_LEFT
// callbacks.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "Async.h"
#include "DeviceIo.h"

namespace tevra_libusb {
namespace {

constexpr int kSlowPollMs = 20;

libusb_transfer_status transferStatusOf(int result) {
    switch (result) {
        case LIBUSB_SUCCESS: return LIBUSB_TRANSFER_COMPLETED;
        case LIBUSB_ERROR_TIMEOUT: return LIBUSB_TRANSFER_TIMED_OUT;
        case LIBUSB_ERROR_PIPE: return LIBUSB_TRANSFER_STALL;
        case LIBUSB_ERROR_NO_DEVICE: return LIBUSB_TRANSFER_NO_DEVICE;
        case LIBUSB_ERROR_INTERRUPTED: return LIBUSB_TRANSFER_CANCELLED;
        case LIBUSB_ERROR_OVERFLOW: return LIBUSB_TRANSFER_OVERFLOW;
        default: return LIBUSB_TRANSFER_ERROR;
    }
}

void complete(TransferState* state, libusb_transfer_status status, int actualLength) {
    state->transfer()->status = status;
    state->transfer()->actual_length = actualLength;
    libusb_context* context = state->transfer()->dev_handle->device->context;
    std::lock_guard<std::mutex> lock(context->mutex);
    context->completed.push_back(state);
    context->wake.notify_all();
}

// Carries out one transfer on the worker thread.
void perform(TransferState* state) {
    libusb_transfer& t = *state->transfer();
    if (t.type == LIBUSB_TRANSFER_TYPE_CONTROL) {
        if (t.length < static_cast<int>(LIBUSB_CONTROL_SETUP_SIZE)) {
            complete(state, LIBUSB_TRANSFER_ERROR, 0);
            return;
        }
        const libusb_control_setup* setup = libusb_control_transfer_get_setup(&t);
        const int result =
            controlTransfer(t.dev_handle, setup->bmRequestType, setup->bRequest, libusb_le16_to_cpu(setup->wValue),
                            libusb_le16_to_cpu(setup->wIndex), t.buffer + LIBUSB_CONTROL_SETUP_SIZE,
                            libusb_le16_to_cpu(setup->wLength), t.timeout);
        complete(state, transferStatusOf(result < 0 ? result : 0), result < 0 ? 0 : result);
        return;
    }
    int moved = 0;
    int result = bulkTransfer(t.dev_handle, t.endpoint, t.buffer, t.length, moved, t.timeout, &state->cancelRequested);
    // The control endpoint answers at once when it has nothing; a transfer
    // without a time-out asks again until something comes or it is cancelled.
    while (result == LIBUSB_ERROR_TIMEOUT && t.timeout == 0 && moved == 0 && (t.endpoint & 0x0f) != 2) {
        if (state->cancelRequested) {
            result = LIBUSB_ERROR_INTERRUPTED;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result = bulkTransfer(t.dev_handle, t.endpoint, t.buffer, t.length, moved, t.timeout);
    }
    complete(state, transferStatusOf(result), moved);
}

void serveEndpoint(EndpointQueue* queue) {
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->wake.wait(lock, [queue] { return queue->stopping || !queue->waiting.empty(); });
        if (queue->waiting.empty()) return;
        TransferState* state = queue->waiting.front();
        queue->waiting.pop_front();
        if (queue->stopping) {
            // The handle closes: what still waits is cancelled, never sent,
            // or a stream read nobody will cancel would hold the close.
            lock.unlock();
            complete(state, LIBUSB_TRANSFER_CANCELLED, 0);
            lock.lock();
            continue;
        }
        queue->inFlight = state;
        lock.unlock();
        perform(state);
        lock.lock();
        queue->inFlight = nullptr;
    }
}

EndpointQueue* queueFor(libusb_device_handle* handle, unsigned char endpoint) {
    std::lock_guard<std::mutex> lock(handle->queuesMutex);
    auto& queue = handle->queues[endpoint];
    if (!queue) {
        queue = std::make_unique<EndpointQueue>();
        queue->worker = std::thread(serveEndpoint, queue.get());
    }
    return queue.get();
}

// Polls the open handles' control connections for a peer that hung up. The
// poll runs under the context's lock, which libusb_close takes before it
// closes a handle's sockets, so that no descriptor is polled after its
// handle closed; the devices found gone are marked after the lock is let go.
void noticeHangUps(libusb_context* context) {
    std::vector<libusb_device*> hungUp;
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        std::vector<pollfd> fds;
        std::vector<libusb_device*> devices;
        for (libusb_device_handle* handle : context->handles) {
            if (handle->device->gone.load() || !handle->control.open()) continue;
            fds.push_back({handle->control.fd(), POLLRDHUP, 0});
            devices.push_back(handle->device);
        }
        if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
                hungUp.push_back(libusb_ref_device(devices[i]));
        }
    }
    for (libusb_device* device : hungUp) {
        markGone(device);
        unrefDevice(device);
    }
}

// Runs what is due: finished transfers' callbacks, then hotplug callbacks.
// True when it ran anything.
bool dispatch(libusb_context* context) {
    std::deque<TransferState*> finished;
    std::deque<std::pair<libusb_device*, libusb_hotplug_event>> events;
    std::vector<HotplugCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        finished.swap(context->completed);
        events.swap(context->hotplugEvents);
        callbacks = context->hotplug;
    }
    for (TransferState* state : finished) {
        state->submitted = false;
        libusb_transfer* transfer = state->transfer();
        const bool freeIt = (transfer->flags & LIBUSB_TRANSFER_FREE_TRANSFER) != 0;
        if (transfer->callback != nullptr) transfer->callback(transfer);
        if (freeIt) libusb_free_transfer(transfer);
    }
    std::vector<int> finishedCallbacks;
    for (auto& [device, event] : events) {
        for (const HotplugCallback& callback : callbacks) {
            if ((callback.events & event) == 0) continue;
            if (callback.callback(context, device, event, callback.userData) != 0) {
                finishedCallbacks.push_back(callback.id);
            }
        }
        unrefDevice(device);
    }
    if (!finishedCallbacks.empty()) {
        std::lock_guard<std::mutex> lock(context->mutex);
        auto& all = context->hotplug;
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const HotplugCallback& c) {
                                     return std::find(finishedCallbacks.begin(), finishedCallbacks.end(), c.id) !=
                                            finishedCallbacks.end();
                                 }),
                  all.end());
    }
    return !finished.empty() || !events.empty();
}

}  // namespace

TransferState* stateOf(libusb_transfer* transfer) {
    return reinterpret_cast<TransferState*>(reinterpret_cast<char*>(transfer) - sizeof(TransferState));
}

void stopEndpointQueues(libusb_device_handle* handle) {
    std::map<unsigned char, std::unique_ptr<EndpointQueue>> queues;
    {
        std::lock_guard<std::mutex> lock(handle->queuesMutex);
        queues.swap(handle->queues);
    }
    for (auto& entry : queues) {
        EndpointQueue& queue = *entry.second;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.stopping = true;
            if (queue.inFlight != nullptr) queue.inFlight->cancelRequested = true;
        }
        if (entry.first == 0x82 && handle->data) handle->data->cancel();
        queue.wake.notify_all();
        if (queue.worker.joinable()) queue.worker.join();
    }
}

}  // namespace tevra_libusb

using namespace tevra_libusb;

struct libusb_transfer* libusb_alloc_transfer(int isoPackets) {
    if (isoPackets < 0) return nullptr;
    const std::size_t size = sizeof(TransferState) + sizeof(libusb_transfer) +
                             static_cast<std::size_t>(isoPackets) * sizeof(libusb_iso_packet_descriptor);
    void* memory = std::calloc(1, size);
    if (memory == nullptr) return nullptr;
    auto* state = new (memory) TransferState();
    state->transfer()->num_iso_packets = isoPackets;
    return state->transfer();
}

void libusb_free_transfer(struct libusb_transfer* transfer) {
    if (transfer == nullptr) return;
    if ((transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) != 0) std::free(transfer->buffer);
    TransferState* state = stateOf(transfer);
    state->~TransferState();
    std::free(state);
}

int libusb_submit_transfer(struct libusb_transfer* transfer) {
    if (transfer == nullptr || transfer->dev_handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    TransferState* state = stateOf(transfer);
    if (state->submitted) return LIBUSB_ERROR_BUSY;
    if (transfer->dev_handle->device->gone.load()) return LIBUSB_ERROR_NO_DEVICE;
    switch (transfer->type) {
        case LIBUSB_TRANSFER_TYPE_BULK:
        case LIBUSB_TRANSFER_TYPE_INTERRUPT:
        case LIBUSB_TRANSFER_TYPE_CONTROL: break;
        default: logLine("transfer type %d is not supported", transfer->type); return LIBUSB_ERROR_NOT_SUPPORTED;
    }
    const unsigned char endpoint = transfer->type == LIBUSB_TRANSFER_TYPE_CONTROL ? 0 : transfer->endpoint;
    EndpointQueue* queue = queueFor(transfer->dev_handle, endpoint);
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->stopping) return LIBUSB_ERROR_NO_DEVICE;
    state->submitted = true;
    state->cancelRequested = false;
    transfer->actual_length = 0;
    queue->waiting.push_back(state);
    queue->wake.notify_all();
    return LIBUSB_SUCCESS;
}

int libusb_cancel_transfer(struct libusb_transfer* transfer) {
    if (transfer == nullptr || transfer->dev_handle == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    TransferState* state = stateOf(transfer);
    libusb_device_handle* handle = transfer->dev_handle;
    const unsigned char endpoint = transfer->type == LIBUSB_TRANSFER_TYPE_CONTROL ? 0 : transfer->endpoint;
    EndpointQueue* queue;
    {
        std::lock_guard<std::mutex> lock(handle->queuesMutex);
        auto it = handle->queues.find(endpoint);
        if (it == handle->queues.end()) return LIBUSB_ERROR_NOT_FOUND;
        queue = it->second.get();
    }
    std::unique_lock<std::mutex> lock(queue->mutex);
    auto waiting = std::find(queue->waiting.begin(), queue->waiting.end(), state);
    if (waiting != queue->waiting.end()) {
        queue->waiting.erase(waiting);
        lock.unlock();
        complete(state, LIBUSB_TRANSFER_CANCELLED, 0);
        return LIBUSB_SUCCESS;
    }
    if (queue->inFlight != state || state->cancelRequested) return LIBUSB_ERROR_NOT_FOUND;
    state->cancelRequested = true;
    lock.unlock();
    if ((endpoint & 0x0f) == 2 && handle->data) handle->data->cancel();
    return LIBUSB_SUCCESS;
}

int libusb_handle_events_timeout_completed(libusb_context* context, struct timeval* tv, int* completed) {
    context = contextOf(context);
    if (context == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    using Clock = std::chrono::steady_clock;
    const auto limit = tv != nullptr ? std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec)
                                     : std::chrono::microseconds(std::chrono::seconds(60));
    const auto deadline = Clock::now() + limit;
    for (;;) {
        noticeHangUps(context);
        if (dispatch(context)) return LIBUSB_SUCCESS;
        if (completed != nullptr && *completed != 0) return LIBUSB_SUCCESS;
        const auto now = Clock::now();
        if (now >= deadline) return LIBUSB_SUCCESS;
        std::unique_lock<std::mutex> lock(context->mutex);
        const auto slice = std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(kSlowPollMs));
        context->wake.wait_for(lock, slice,
                               [context] { return !context->completed.empty() || !context->hotplugEvents.empty(); });
    }
}

int libusb_handle_events_timeout(libusb_context* context, struct timeval* tv) {
    return libusb_handle_events_timeout_completed(context, tv, nullptr);
}

int libusb_handle_events(libusb_context* context) {
    timeval tv{60, 0};
    return libusb_handle_events_timeout_completed(context, &tv, nullptr);
}

int libusb_handle_events_completed(libusb_context* context, int* completed) {
    timeval tv{60, 0};
    return libusb_handle_events_timeout_completed(context, &tv, completed);
}

int libusb_handle_events_locked(libusb_context* context, struct timeval* tv) {
    return libusb_handle_events_timeout_completed(context, tv, nullptr);
}

int libusb_hotplug_register_callback(libusb_context* context, int events, int flags, int vendorId, int productId,
                                     int deviceClass, libusb_hotplug_callback_fn callback, void* userData,
                                     libusb_hotplug_callback_handle* handle) {
    context = contextOf(context);
    if (context == nullptr || callback == nullptr || events == 0) return LIBUSB_ERROR_INVALID_PARAM;
    (void)vendorId;
    (void)productId;
    (void)deviceClass;
    HotplugCallback entry;
    entry.events = events;
    entry.callback = callback;
    entry.userData = userData;
    std::vector<libusb_device*> present;
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        entry.id = context->nextHotplugId++;
        context->hotplug.push_back(entry);
        if ((flags & LIBUSB_HOTPLUG_ENUMERATE) != 0 && (events & LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) != 0) {
            for (auto& known : context->devices) {
                if (!known.second->gone.load()) present.push_back(libusb_ref_device(known.second));
            }
        }
    }
    for (libusb_device* device : present) {
        callback(context, device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, userData);
        unrefDevice(device);
    }
    if (handle != nullptr) *handle = entry.id;
    return LIBUSB_SUCCESS;
}

void libusb_hotplug_deregister_callback(libusb_context* context, libusb_hotplug_callback_handle handle) {
    context = contextOf(context);
    if (context == nullptr) return;
    std::lock_guard<std::mutex> lock(context->mutex);
    auto& all = context->hotplug;
    all.erase(std::remove_if(all.begin(), all.end(), [handle](const HotplugCallback& c) { return c.id == handle; }),
              all.end());
}

void* libusb_hotplug_get_user_data(libusb_context* context, libusb_hotplug_callback_handle handle) {
    context = contextOf(context);
    if (context == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(context->mutex);
    for (const HotplugCallback& c : context->hotplug) {
        if (c.id == handle) return c.userData;
    }
    return nullptr;
}
