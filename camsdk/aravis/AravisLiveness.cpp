#include "AravisLiveness.h"

#include <chrono>
#include <string>

#include "GvcpProbe.h"
#include "Log.h"

namespace camsdk::aravis {

// Shared with Aravis's signal handler, which may still run on Aravis's thread
// while the Liveness that connected it is being destroyed.
struct Liveness::State {
    explicit State(std::string name) : label(std::move(name)) {}

    void markLost(const char* why) {
        if (!lostFlag.exchange(true)) logWarning("aravis: %s lost: %s", label.c_str(), why);
    }

    const std::string label;
    std::atomic<bool> lostFlag{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
};

namespace {

void onControlLost(ArvDevice*, gpointer data) {
    (*static_cast<std::shared_ptr<Liveness::State>*>(data))->markLost("Aravis reports the control channel lost");
}

void dropState(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Liveness::State>*>(data); }

// The IPv4 address of a socket address of Aravis's, in dotted form; empty for
// anything else.
std::string ipOf(GSocketAddress* address) {
    if (address == nullptr || !G_IS_INET_SOCKET_ADDRESS(address)) return {};
    GInetAddress* ip = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address));
    if (g_inet_address_get_family(ip) != G_SOCKET_FAMILY_IPV4) return {};
    gchar* text = g_inet_address_to_string(ip);
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

}  // namespace

Liveness::Liveness(ArvDevice* watched, std::string label)
    : device(watched), state(std::make_shared<State>(std::move(label))) {
    signalHandler = g_signal_connect_data(device, "control-lost", G_CALLBACK(onControlLost),
                                          new std::shared_ptr<State>(state), dropState, GConnectFlags(0));
    if (ARV_IS_GV_DEVICE(device)) {
        std::string address = ipOf(arv_gv_device_get_device_address(ARV_GV_DEVICE(device)));
        std::string localAddress = ipOf(arv_gv_device_get_interface_address(ARV_GV_DEVICE(device)));
        if (!address.empty()) {
            watcher = std::thread(&Liveness::watch, this, std::move(address), std::move(localAddress));
        }
    }
}

Liveness::~Liveness() {
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    if (watcher.joinable()) watcher.join();
    if (signalHandler != 0) g_signal_handler_disconnect(device, signalHandler);
}

bool Liveness::lost() const { return state->lostFlag.load(); }

void Liveness::markLost(const char* why) { state->markLost(why); }

void Liveness::watch(std::string address, std::string localAddress) {
    using Clock = std::chrono::steady_clock;
    GvcpProbe probe(address, localAddress);
    if (!probe.usable()) return;
    auto lastControlled = Clock::now();
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->stopping && !state->lostFlag.load()) {
        if (state->wake.wait_for(lock, std::chrono::milliseconds(kProbePeriodMs), [this] { return state->stopping; })) {
            break;
        }
        lock.unlock();
        std::uint32_t privilege = 0;
        const bool answered =
            probe.readRegister(gigevision::reg::kControlPrivilege, privilege, kProbeTimeoutMs) == ProbeAnswer::Value;
        const auto now = Clock::now();
        // A camera that answers without a controller has restarted, or
        // dropped us: its settings and stream are gone either way.
        if (answered && (privilege & (gigevision::kPrivilegeControl | gigevision::kPrivilegeExclusive)) != 0) {
            lastControlled = now;
        } else if (now - lastControlled >= std::chrono::milliseconds(kSilenceLimitMs)) {
            const std::string why = answered
                                        ? "the camera answers but has had no controller for " +
                                              std::to_string(kSilenceLimitMs) + " ms (it restarted?)"
                                        : "no answer from the camera for " + std::to_string(kSilenceLimitMs) + " ms";
            state->markLost(why.c_str());
        }
        lock.lock();
    }
}

}  // namespace camsdk::aravis
