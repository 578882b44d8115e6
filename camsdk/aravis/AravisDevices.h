#pragma once

// The process-wide table of the cameras Aravis has listed: the deviceKey each
// one gets in our records (stable for the life of the process, never reused),
// and which of them a handle of ours has open. Kept apart from any provider
// object, so that exclusive access holds even when the providers are made
// again (TEVRA_PROVIDERS read anew).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ExclusiveClaim.h"

namespace camsdk::aravis {

struct AravisDevice {
    std::uint32_t key = 0;
    std::string deviceId;             // Aravis's device id, what arv_camera_new opens
    std::uint32_t transportType = 0;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    bool gigEVision = false;          // on Aravis's GigEVision interface (not USB, not the Fake one)

    // The camera's IPv4 address as the last listing saw it (GigE Vision only;
    // empty otherwise).
    std::string address() const;
    void setAddress(std::string value);
    // The host's address that the camera answered our own discovery on
    // (GigEDiscovery.h); empty when Aravis's listing found it. A camera with
    // one is opened at its address from there, as Aravis does after its
    // discovery, without asking Aravis's device list.
    std::string reachedFrom() const;
    void setReachedFrom(std::string interfaceAddress);

    // One handle at a time has the camera open.
    ExclusiveClaim access;

private:
    mutable std::mutex mutex;
    std::string lastAddress;
    std::string interfaceAddress;
};

// The entry for an Aravis device id, made on first sight.
std::shared_ptr<AravisDevice> deviceForId(const std::string& deviceId, std::uint32_t transportType, bool gigEVision);

// The entry of the GigE Vision camera that the last listing saw at dotted
// IPv4 `address`; else one of its own for that address, made on first use.
std::shared_ptr<AravisDevice> deviceForAddress(const std::string& address);

// The entry with this key, or null.
std::shared_ptr<AravisDevice> deviceByKey(std::uint32_t key);

// Aravis keeps one global device list behind arv_update_device_list and
// arv_camera_new; every use of it holds this lock.
std::mutex& deviceListLock();

}  // namespace camsdk::aravis
