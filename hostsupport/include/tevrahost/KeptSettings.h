#pragma once

// The settings a reconnect applies again: what the host last set through the
// ReconnectingCamera, in the interface's own selectors. A setting never set is
// left as the camera has it.

#include <optional>
#include <string>

#include <TevraCamera.h>

#include "Export.h"

namespace tevra {

// The settings a host gave, kept to be applied again after a reconnect;
// empty where the host set nothing.
struct KeptSettings {
    std::optional<int> pixelFormat;               // what setPixelFormat takes: PIXEL_FORMAT_MONO8, ...
    std::optional<int> triggerMode;               // TevraCamera::TRIGGER_MODE_OFF or TRIGGER_MODE_ON
    std::optional<int> triggerSource;             // TevraCamera::TRIGGER_SOURCE_SOFTWARE, ...
    std::optional<float> exposureMicroseconds;    // what setExposureTime takes
    std::optional<float> gain;                    // what setGain takes
    std::optional<int> triggerDelayMilliseconds;  // what setTriggerDelay takes

    // Free-running unless the trigger was switched on.
    bool triggered() const {
        return triggerMode.value_or(TevraCamera::TRIGGER_MODE_OFF) == TevraCamera::TRIGGER_MODE_ON;
    }
};

// Each setting that `settings` holds, in the order a camera needs them (the
// pixel format first: it is locked while grabbing). Stops at the first refusal
// and returns its status; `refused` then names the setting ("gain 5").
TEVRA_HOST_EXPORT Status applyKeptSettings(TevraCamera& camera, const KeptSettings& settings,
                                           std::string* refused = nullptr);

}  // namespace tevra
