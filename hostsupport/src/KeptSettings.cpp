#include "tevrahost/KeptSettings.h"

#include <cstdio>
#include <string>

namespace tevra {
namespace {

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Status applyKeptSettings(TevraCamera& camera, const KeptSettings& settings, std::string* refused) {
    auto check = [&](Status status, const std::string& what) {
        if (status != TevraCamera::OK && refused != nullptr) *refused = what;
        return status;
    };
    // The setter logs a refusal and always returns 0; the frames tell.
    if (settings.pixelFormat) camera.setPixelFormat(*settings.pixelFormat);
    if (settings.triggerMode) {
        const int mode = *settings.triggerMode;
        if (const Status s = check(camera.setTriggerMode(mode), "trigger mode " + std::to_string(mode))) return s;
    }
    if (settings.triggerSource) {
        const int source = *settings.triggerSource;
        if (const Status s = check(camera.setTriggerSource(source), "trigger source " + std::to_string(source))) {
            return s;
        }
    }
    if (settings.exposureMicroseconds) {
        const float value = *settings.exposureMicroseconds;
        const std::string what = "exposure time " + numberText(static_cast<double>(value)) + " us";
        if (const Status s = check(camera.setExposureTime(value), what)) return s;
    }
    if (settings.gain) {
        const float value = *settings.gain;
        if (const Status s = check(camera.setGain(value), "gain " + numberText(static_cast<double>(value)))) return s;
    }
    if (settings.triggerDelayMilliseconds) {
        const int value = *settings.triggerDelayMilliseconds;
        if (const Status s = check(camera.setTriggerDelay(value), "trigger delay " + std::to_string(value) + " ms")) {
            return s;
        }
    }
    return TevraCamera::OK;
}

}  // namespace tevra
